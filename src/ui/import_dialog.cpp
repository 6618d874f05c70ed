/*
 * Works out the columns of a data file from its first bytes and, when there are more than two,
 * asks the user which to read as X and Y. ChooseImportOptions is the way in: it runs
 * FindImportColumns, offers the detected choice or the one remembered for the same first line, and
 * writes an accepted answer into the caller's options. The dialog keeps its own copy of the bytes,
 * because a change of delimiter detects the columns afresh from them. Column numbers count from 1
 * in the choices and the options, but from 0 in the detected layout.
 */
#include "ui/import_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

namespace fit {
namespace {

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The start as UTF-8 without a byte order mark (UTF-16 with its mark is converted).
std::string AsUtf8(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return std::string(head.substr(3));
  // The mark tells the byte order: after FF FE the bytes 41 00 give 0x41 | 0x00 << 8, the letter
  // A; after FE FF the same letter is 00 41. Bytes without a mark pass through unchanged.
  const bool little = head.starts_with("\xFF\xFE"), big = head.starts_with("\xFE\xFF");
  if (!little && !big) return std::string(head);
  QString text;
  // Starts past the two bytes of the mark and takes whole pairs only, so an odd byte left where
  // the start was cut is dropped.
  for (std::size_t i = 2; i + 1 < head.size(); i += 2) {
    const auto a = static_cast<unsigned char>(head[i]), b = static_cast<unsigned char>(head[i + 1]);
    text += QChar(static_cast<char16_t>(little ? a | b << 8 : b | a << 8));
  }
  return text.toUtf8().toStdString();
}

// The lines of `text` (LF, CRLF and CR each end one); without `complete` the last line,
// which the end of the start may cut, is left out.
std::vector<std::string_view> SplitLines(std::string_view text, bool complete) {
  // The views point into the caller's text, which must outlive them. With "a\r\nb" the result is
  // "a" and "b" when complete, "a" alone when not.
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(from, i - from));
    // Steps over the LF of a CRLF, which would otherwise count as an empty line of its own.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    from = i + 1;
  }
  // A text that ends in a line end has from == size here, so no empty line is added after the last
  // one.
  if (complete && from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// A name as the lists show it: at most kLongestShownName characters, a longer one cut
// with an ellipsis (never inside a surrogate pair).
QString Shortened(QString name) {
  if (name.size() <= kLongestShownName) return name;
  // One place is kept for the ellipsis. A low surrogate at the cut has its high half just before
  // it, which would stay behind alone, so the cut moves back by one.
  qsizetype cut = kLongestShownName - 1;
  if (name[cut].isLowSurrogate()) --cut;
  return name.left(cut) + QChar(0x2026);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

ImportColumns FindImportColumns(std::string_view head, bool complete, char delimiter) {
  ImportColumns found;
  // Owns the bytes that `lines` and `whole` view, so it has to live until the end of the function.
  const std::string text = AsUtf8(head);
  const std::vector<std::string_view> lines = SplitLines(text, complete);
  for (std::size_t i = 0; i < lines.size() && i < kImportPreviewLines; ++i)
    found.Preview += FromUtf8(lines[i]) + QLatin1Char('\n');
  for (const std::string_view line : lines) {
    const std::string_view t = Trimmed(line);
    if (t.empty() || t.front() == '#') continue;
    // The first line that is neither blank nor a comment, kept untrimmed: ChooseImportOptions uses
    // it as the key for remembered choices. It does not depend on the delimiter.
    found.FirstLine = std::string(line);
    break;
  }

  // The reader's own layout, of whole lines only: a cut last line could look like a
  // line of fewer fields.
  std::string_view whole = text;
  if (!complete) {
    const std::size_t end = whole.find_last_of("\r\n");
    whole = end == std::string_view::npos ? std::string_view() : whole.substr(0, end + 1);
  }
  DataFileOptions options;
  options.Delimiter = delimiter;
  const DataFileLayout layout = DetectDataFileLayout(whole, options);
  found.RowNames = layout.RowNames;
  // A name that occurs twice cannot tell its columns apart, so all its columns are shown by
  // number: the header x, y, x gives "column 1", "y", "column 3".
  std::set<std::string> seen, repeated;
  for (const std::string& name : layout.Header)
    if (!seen.insert(name).second) repeated.insert(name);
  for (std::size_t i = 0; i < layout.Fields; ++i) {
    // Stays empty when there is no header or the header has fewer names than the lines have
    // fields; such a column is shown by its number too.
    const std::string name =
        layout.HasHeader && i < layout.Header.size() ? layout.Header[i] : std::string();
    if (i == 0 && layout.RowNames)
      found.Names.push_back(QStringLiteral("(row names)"));
    else if (name.empty() || repeated.count(name))
      found.Names.push_back(QStringLiteral("column %1").arg(i + 1));
    else
      found.Names.push_back(Shortened(FromUtf8(name)));
  }
  // The layout counts fields from 0, the choice from 1: XField 0 becomes XColumn 1.
  found.Detected.XColumn = layout.XField + 1;
  found.Detected.YColumn = layout.YField + 1;
  found.Detected.Delimiter = layout.Delimiter;
  found.Detected.DecimalComma = layout.DecimalComma;
  return found;
}

// The columns go in as decimal text, such as "2", and the decimal mark is set explicitly either
// way.
DataFileOptions ImportOptions(const ImportChoice& choice) {
  DataFileOptions options;
  options.Delimiter = choice.Delimiter;
  options.Decimal = choice.DecimalComma ? DecimalMark::Comma : DecimalMark::Point;
  options.XColumn = std::to_string(choice.XColumn);
  options.YColumn = std::to_string(choice.YColumn);
  return options;
}

namespace {

struct DelimiterItem {
  const char* Text;
  char Delimiter;
};
constexpr DelimiterItem kDelimiterItems[] = {
    {"Comma ( , )", ','},        {"Semicolon ( ; )", ';'},        {"Tab", '\t'},
    {"Vertical bar ( | )", '|'}, {"Blanks and tabs", kBlankRuns},
};

// findData gives -1 for a value the box does not hold; the box then keeps its current item.
void Select(QComboBox* box, const QVariant& data) {
  const int at = box->findData(data);
  if (at >= 0) box->setCurrentIndex(at);
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy, const QString& name,
                   const QString& description) {
  // Created without a parent; the dialog's layout takes it over. The accessible name is passed
  // separately because the label's text carries the & of its shortcut key, which moves the focus
  // to the buddy.
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  buddy->setAccessibleName(name);
  buddy->setAccessibleDescription(description);
  return label;
}

}  // namespace

ImportDialog::ImportDialog(QWidget* parent, const QString& name, std::string head, bool complete,
                           const ImportChoice& offered)
    : QDialog(parent), name_(name), head_(std::move(head)), complete_(complete) {
  setObjectName(QString::fromLatin1(kImportDialogName));
  setWindowTitle(QStringLiteral("Import ") + name);
  setModal(true);

  intro_ = new QLabel(this);
  intro_->setWordWrap(true);
  // The text includes the file's name, which must not be read as markup.
  intro_->setTextFormat(Qt::PlainText);

  preview_ = new QPlainTextEdit(this);
  preview_->setReadOnly(true);
  // Tab leaves the preview for the next control instead of being kept by the text field.
  preview_->setTabChangesFocus(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  preview_->setTabStopDistance(4 * preview_->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  // The preview text is the same for every delimiter, so it is set once here and DelimiterChanged
  // leaves it alone.
  QString preview = FindImportColumns(head_, complete_, offered.Delimiter).Preview;
  if (preview.endsWith(QLatin1Char('\n'))) preview.chop(1);  // no empty line after the last
  preview_->setPlainText(preview);
  const int lineHeight = preview_->fontMetrics().lineSpacing();
  preview_->setFixedHeight(static_cast<int>(kImportPreviewLines) * lineHeight +
                           2 * static_cast<int>(preview_->document()->documentMargin()) +
                           2 * preview_->frameWidth() + lineHeight / 2);
  preview_->setMinimumWidth(40 * preview_->fontMetrics().horizontalAdvance(QLatin1Char('0')));

  x_ = new QComboBox(this);
  y_ = new QComboBox(this);
  for (QComboBox* box : {x_, y_}) {
    // As wide as about kShownNameWidth characters whatever the names.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kShownNameWidth);
  }
  delimiter_ = new QComboBox(this);
  for (const DelimiterItem& item : kDelimiterItems)
    delimiter_->addItem(QString::fromLatin1(item.Text), QVariant(static_cast<int>(item.Delimiter)));
  decimal_ = new QComboBox(this);
  decimal_->addItem(QStringLiteral("Point ( . )"), QVariant(false));
  decimal_->addItem(QStringLiteral("Comma ( , )"), QVariant(true));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro_);
  layout->addWidget(BuddyLabel(QStringLiteral("&Preview of the first lines:"), preview_,
                               QStringLiteral("Preview of the first lines"),
                               QStringLiteral("The file's first lines as written")));
  layout->addWidget(preview_);
  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(QStringLiteral("&X column:"), x_, QStringLiteral("X column"),
                          QStringLiteral("The column read as X")),
               x_);
  form->addRow(BuddyLabel(QStringLiteral("&Y column:"), y_, QStringLiteral("Y column"),
                          QStringLiteral("The column read as Y")),
               y_);
  form->addRow(BuddyLabel(QStringLiteral("&Delimiter:"), delimiter_, QStringLiteral("Delimiter"),
                          QStringLiteral("What separates the fields of a line")),
               delimiter_);
  form->addRow(
      BuddyLabel(QStringLiteral("Decimal &mark:"), decimal_, QStringLiteral("Decimal mark"),
                 QStringLiteral("The character before a number's decimals")),
      decimal_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  ok->setDefault(true);

  QWidget::setTabOrder(preview_, x_);
  QWidget::setTabOrder(x_, y_);
  QWidget::setTabOrder(y_, delimiter_);
  QWidget::setTabOrder(delimiter_, decimal_);
  QWidget::setTabOrder(decimal_, ok);
  QWidget::setTabOrder(ok, cancel);

  // Has to come before ShowColumns, since Columns() splits the lines by the delimiter selected at
  // that moment.
  Select(delimiter_, QVariant(static_cast<int>(offered.Delimiter)));
  Select(decimal_, QVariant(offered.DecimalComma));
  ShowColumns(Columns(), offered.XColumn, offered.YColumn);
  // Connected only after the offered values are in place: selecting the offered delimiter would
  // otherwise run DelimiterChanged, which puts the detected columns and decimal mark in the boxes.
  connect(delimiter_, &QComboBox::currentIndexChanged, this, [this] { DelimiterChanged(); });
  x_->setFocus();
}

ImportColumns ImportDialog::Columns() const {
  return FindImportColumns(head_, complete_, static_cast<char>(delimiter_->currentData().toInt()));
}

// x and y count from 1. One outside the names, such as 5 with three columns, gives way to the
// detected column. Each item carries its column number as data, which Choice() reads back, so the
// shown names can be shortened or replaced freely.
void ImportDialog::ShowColumns(const ImportColumns& found, std::size_t x, std::size_t y) {
  const std::size_t count = found.Names.size();
  if (x < 1 || x > count) x = found.Detected.XColumn;
  if (y < 1 || y > count) y = found.Detected.YColumn;
  for (QComboBox* box : {x_, y_}) {
    box->clear();
    for (std::size_t i = 0; i < count; ++i)
      box->addItem(found.Names[i], QVariant(static_cast<qulonglong>(i + 1)));
  }
  Select(x_, QVariant(static_cast<qulonglong>(x)));
  Select(y_, QVariant(static_cast<qulonglong>(y)));
  intro_->setText(QStringLiteral("%1 has %2 columns. Choose X and Y:").arg(name_).arg(count));
}

// Another delimiter makes other columns, so the earlier X and Y no longer mean the same fields;
// both, and the decimal mark, return to what is detected for the new delimiter.
void ImportDialog::DelimiterChanged() {
  const ImportColumns found = Columns();
  Select(decimal_, QVariant(found.Detected.DecimalComma));
  ShowColumns(found, found.Detected.XColumn, found.Detected.YColumn);
}

ImportChoice ImportDialog::Choice() const {
  ImportChoice choice;
  choice.XColumn = static_cast<std::size_t>(x_->currentData().toULongLong());
  choice.YColumn = static_cast<std::size_t>(y_->currentData().toULongLong());
  choice.Delimiter = static_cast<char>(delimiter_->currentData().toInt());
  choice.DecimalComma = decimal_->currentData().toBool();
  return choice;
}

bool NeedsImportDialog(std::string_view head, bool complete) {
  return FindImportColumns(head, complete).Names.size() > 2;
}

// Returns false only when the dialog is not accepted, and then neither options nor remembered has
// changed. With two columns or fewer it returns true at once and leaves options as they came.
bool ChooseImportOptions(QWidget* parent, ImportChoices& remembered, const std::string& name,
                         std::string_view head, bool complete, DataFileOptions& options) {
  const ImportColumns found = FindImportColumns(head, complete, options.Delimiter);
  if (found.Names.size() <= 2) return true;
  ImportChoice offered = found.Detected;
  // A remembered choice replaces the detected one whole, delimiter and decimal mark included, so
  // files that begin with the same line are offered the same answer.
  if (const auto it = remembered.find(found.FirstLine); it != remembered.end())
    offered = it->second;
  ImportDialog dialog(parent, FromUtf8(name), std::string(head), complete, offered);
  // The dialog shows the ordinary pointer over a load's busy one.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // Override cursors form a stack: the arrow is pushed only over an existing one and popped after
  // exec(), which brings the busy pointer back.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = dialog.exec();
  if (busy) QApplication::restoreOverrideCursor();
  if (answer != QDialog::Accepted) return false;
  const ImportChoice choice = dialog.Choice();
  remembered[found.FirstLine] = choice;
  const DataFileOptions chosen = ImportOptions(choice);
  // Copies just the four settings the dialog decides; anything else the caller set in options is
  // kept.
  options.Delimiter = chosen.Delimiter;
  options.Decimal = chosen.Decimal;
  options.XColumn = chosen.XColumn;
  options.YColumn = chosen.YColumn;
  return true;
}

}  // namespace fit
