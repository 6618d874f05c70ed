#include "app/app_icon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

namespace {

// The embedded renderings: one per theme size, each exactly that size, each with the red line
// at its centre (the SVG's line passes through the middle of the sheet).
TEST(ApplicationIcon, EmbedsEveryThemeSize) {
  const QStringList names = QDir(":/icons").entryList(QDir::Files, QDir::Name);
  QList<int> sizes;
  for (const QString& name : names) {
    const QImage image(":/icons/" + name);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_EQ(name, QString("linefit-%1.png").arg(image.width()));
    EXPECT_EQ(image.width(), image.height()) << name.toStdString();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(centre.red() - centre.green(), 60) << name.toStdString();
    EXPECT_GT(centre.red() - centre.blue(), 60) << name.toStdString();
    sizes.append(image.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{FIT_ICON_SIZES}));
}

}  // namespace
