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

#include "text/parse_real.h"

namespace fit {
namespace {

// The lines the detection looks at.
constexpr std::size_t kDetectLines = 20;
constexpr char kDelimiters[] = {',', ';', '\t', '|'};

QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The start as UTF-8 without a byte order mark (UTF-16 with its mark is converted).
std::string AsUtf8(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return std::string(head.substr(3));
  const bool little = head.starts_with("\xFF\xFE"), big = head.starts_with("\xFE\xFF");
  if (!little && !big) return std::string(head);
  QString text;
  for (std::size_t i = 2; i + 1 < head.size(); i += 2) {
    const auto a = static_cast<unsigned char>(head[i]), b = static_cast<unsigned char>(head[i + 1]);
    text += QChar(static_cast<char16_t>(little ? a | b << 8 : b | a << 8));
  }
  return text.toUtf8().toStdString();
}

// The lines of `text` (LF, CRLF and CR each end one); without `complete` the last line,
// which the end of the start may cut, is left out.
std::vector<std::string_view> SplitLines(std::string_view text, bool complete) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(from, i - from));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    from = i + 1;
  }
  if (complete && from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The fields of `line` with `delimiter` (' ': runs of blanks and tabs): double quotes
// around a field taken off ("" inside one quote), blanks around a field dropped, a "#"
// outside quotes ending the line.
std::vector<std::string> Fields(std::string_view line, char delimiter) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, inQuotes = false, any = false;
  const auto end = [&] {
    fields.push_back(quoted ? field : std::string(Trimmed(field)));
    field.clear();
    quoted = false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        inQuotes = false;
      }
      continue;
    }
    if (c == '#') break;
    const bool blank = c == ' ' || c == '\t';
    if (delimiter == ' ' ? blank : c == delimiter) {
      if (delimiter != ' ' || any) end();
      any = false;
    } else if (c == '"' && !quoted && Trimmed(field).empty()) {
      field.clear();
      quoted = inQuotes = any = true;
    } else if (!(delimiter == ' ' && blank) && !(quoted && blank)) {
      field += c;
      any = any || !blank;
    }
  }
  if (any || quoted || (delimiter != ' ' && !fields.empty())) end();
  return fields;
}

bool IsNumber(const std::string& field, bool decimalComma) {
  long double value;
  return ParseRealWithPoint(field, decimalComma ? ',' : '.', value);
}

}  // namespace

ImportColumns FindImportColumns(std::string_view head, bool complete, char delimiter) {
  ImportColumns found;
  const std::string text = AsUtf8(head);
  const std::vector<std::string_view> all = SplitLines(text, complete);
  for (std::size_t i = 0; i < all.size() && i < kImportPreviewLines; ++i)
    found.Preview += FromUtf8(all[i]) + QLatin1Char('\n');
  // The lines with fields: comments and blank lines apart.
  std::vector<std::string_view> lines;
  for (const std::string_view line : all) {
    const std::string_view t = Trimmed(line);
    if (t.empty() || t.front() == '#') continue;
    lines.push_back(line);
    if (lines.size() == kDetectLines) break;
  }
  if (lines.empty()) return found;
  found.FirstLine = std::string(lines.front());

  // A delimiter gives every line but the first the same count of two fields or more, and
  // the first that count or one fewer (a header over row names); the most fields win.
  char chosen = delimiter;
  if (chosen == 0) {
    chosen = ' ';
    std::size_t most = 1;
    for (const char d : kDelimiters) {
      if (lines.front().find(d) == std::string_view::npos) continue;
      const std::size_t first = Fields(lines.front(), d).size();
      std::size_t count = lines.size() > 1 ? Fields(lines[1], d).size() : first;
      bool steady = count >= 2 && (first == count || first + 1 == count);
      for (std::size_t i = 2; steady && i < lines.size(); ++i)
        steady = Fields(lines[i], d).size() == count;
      if (steady && count > most) {
        most = count;
        chosen = d;
      }
    }
  }
  found.Detected.Delimiter = chosen;
  found.Detected.DecimalComma = chosen == ';' || chosen == '\t';

  std::vector<std::string> first = Fields(lines.front(), chosen);
  const bool header = std::none_of(first.begin(), first.end(), [&](const std::string& f) {
    return IsNumber(f, found.Detected.DecimalComma);
  });
  const std::size_t columns = header && lines.size() > 1
                                  ? std::max(first.size(), Fields(lines[1], chosen).size())
                                  : first.size();
  if (header && first.size() + 1 == columns) first.insert(first.begin(), std::string());
  found.RowNames = header && !first.empty() && first.front().empty();

  std::set<std::string> seen, repeated;
  for (const std::string& name : first)
    if (!seen.insert(name).second) repeated.insert(name);
  for (std::size_t i = 0; i < columns; ++i) {
    const std::string name = header && i < first.size() ? first[i] : std::string();
    if (i == 0 && found.RowNames)
      found.Names.push_back(QStringLiteral("(row names)"));
    else if (name.empty() || repeated.count(name))
      found.Names.push_back(QStringLiteral("column %1").arg(i + 1));
    else
      found.Names.push_back(FromUtf8(name));
  }
  found.Detected.XColumn = found.RowNames ? 2 : 1;
  found.Detected.YColumn = found.Detected.XColumn + 1;
  return found;
}

DataFileOptions ImportOptions(const ImportChoice& choice) {
  DataFileOptions options;
  options.DecimalComma = choice.DecimalComma;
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
    {"Comma ( , )", ','},        {"Semicolon ( ; )", ';'}, {"Tab", '\t'},
    {"Vertical bar ( | )", '|'}, {"Blanks and tabs", ' '},
};

// The session's choices, by the first line of the file they were made for.
std::map<std::string, ImportChoice>& Remembered() {
  static std::map<std::string, ImportChoice> choices;
  return choices;
}

void Select(QComboBox* box, const QVariant& data) {
  const int at = box->findData(data);
  if (at >= 0) box->setCurrentIndex(at);
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy, const QString& name,
                   const QString& description) {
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
  intro_->setTextFormat(Qt::PlainText);

  preview_ = new QPlainTextEdit(this);
  preview_->setReadOnly(true);
  preview_->setTabChangesFocus(true);
  preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  preview_->setTabStopDistance(4 * preview_->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  preview_->setPlainText(FindImportColumns(head_, complete_, offered.Delimiter).Preview);
  const int lineHeight = preview_->fontMetrics().lineSpacing();
  preview_->setFixedHeight(static_cast<int>(kImportPreviewLines) * lineHeight +
                           2 * static_cast<int>(preview_->document()->documentMargin()) +
                           2 * preview_->frameWidth() + lineHeight / 2);
  preview_->setMinimumWidth(40 * preview_->fontMetrics().horizontalAdvance(QLatin1Char('0')));

  x_ = new QComboBox(this);
  y_ = new QComboBox(this);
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

  Select(delimiter_, QVariant(static_cast<int>(offered.Delimiter)));
  Select(decimal_, QVariant(offered.DecimalComma));
  ShowColumns(offered.XColumn, offered.YColumn);
  connect(delimiter_, &QComboBox::currentIndexChanged, this, [this] { DelimiterChanged(); });
  x_->setFocus();
}

void ImportDialog::ShowColumns(std::size_t x, std::size_t y) {
  const ImportColumns found =
      FindImportColumns(head_, complete_, static_cast<char>(delimiter_->currentData().toInt()));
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

void ImportDialog::DelimiterChanged() {
  const ImportColumns found =
      FindImportColumns(head_, complete_, static_cast<char>(delimiter_->currentData().toInt()));
  Select(decimal_, QVariant(found.Detected.DecimalComma));
  ShowColumns(found.Detected.XColumn, found.Detected.YColumn);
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

bool ChooseImportOptions(QWidget* parent, const std::string& name, std::string_view head,
                         bool complete, DataFileOptions& options) {
  const ImportColumns found = FindImportColumns(head, complete);
  if (found.Names.size() <= 2) return true;
  ImportChoice offered = found.Detected;
  if (const auto it = Remembered().find(found.FirstLine); it != Remembered().end())
    offered = it->second;
  ImportDialog dialog(parent, FromUtf8(name), std::string(head), complete, offered);
  // The dialog shows the ordinary pointer over a load's busy one.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = dialog.exec();
  if (busy) QApplication::restoreOverrideCursor();
  if (answer != QDialog::Accepted) return false;
  const ImportChoice choice = dialog.Choice();
  Remembered()[found.FirstLine] = choice;
  const DataFileOptions chosen = ImportOptions(choice);
  options.DecimalComma = chosen.DecimalComma;
  options.XColumn = chosen.XColumn;
  options.YColumn = chosen.YColumn;
  return true;
}

void ForgetImportChoices() {
  Remembered().clear();
}

}  // namespace fit
