/*
 * Stores per-user settings as Section/Ident string pairs in a QSettings object. On Windows
 * QSettings writes to the registry under HKEY_CURRENT_USER. Elsewhere it uses an INI format
 * registered once, whose reader and writer turn each "[Section]" and "name=value" line into the
 * map key "Section/name" and back. Values are escaped so that each one stays on a single line.
 * InstallQtUserRegistry makes the platform's registry opener build one of these stores for each
 * key it is asked for.
 */
#include "ui/qt/QtRegIniFile.h"

#include <QDir>
#include <QIODevice>
#include <QStandardPaths>
#include <QTextStream>

#include "platform/UserRegistry.h"
#include "ui/qt/FormBinder.h"

namespace vkr::qt {

namespace {

// Note [exact section names]: QSettings' own INI format treats "/" as a group separator and
// would store the section "BDE/IBX Migration Wizard" as "[BDE]" with escaped keys. Our format
// keeps "[Section]" as written: a value name never holds "/", so the last "/" of a QSettings
// key always separates the section from the value name.

QString Escape(const QString& Value) {
  // Escapes backslash, CR and LF; a value "a", newline, "b" is written as a\nb.
  QString out;
  for (QChar c : Value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

QString Unescape(const QString& Value) {
  QString out;
  for (int i = 0; i < Value.size(); ++i) {
    // A backslash followed by any other character yields that character. A lone trailing backslash
    // is kept as it is.
    if (Value[i] == '\\' && i + 1 < Value.size()) {
      const QChar next = Value[++i];
      out += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : next;
    } else {
      out += Value[i];
    }
  }
  return out;
}

bool ReadIni(QIODevice& Device, QSettings::SettingsMap& Map) {
  QTextStream in(&Device);
  in.setEncoding(QStringConverter::Utf8);
  QString section;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // A "[...]" line starts a new section; every following name=value line belongs to it.
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2);
    } else if (const qsizetype eq = line.indexOf('='); eq > 0 && !section.isEmpty()) {
      // Only the first '=' splits, so "k=a=b" stores "a=b" under "Section/k". Lines before any
      // header, lines without '=', and lines with an empty name are skipped.
      Map.insert(section + "/" + line.left(eq), Unescape(line.mid(eq + 1)));
    }
  }
  // Every line is read, so the reader never reports a malformed file.
  return true;
}

bool WriteIni(QIODevice& Device, const QSettings::SettingsMap& Map) {
  QTextStream out(&Device);
  out.setEncoding(QStringConverter::Utf8);
  QString current;
  bool first = true;
  for (auto it = Map.cbegin(); it != Map.cend(); ++it) {
    const qsizetype slash = it.key().lastIndexOf('/');
    // Keys without a section part, or starting with "/", are not written.
    if (slash <= 0) continue;
    const QString section = it.key().left(slash);
    if (first || section != current) {
      // Writes a blank line before every header but the first. Entries come in key order, and a
      // header is written whenever the section differs from the previous one.
      if (!first) out << "\n";
      out << "[" << section << "]\n";
      current = section;
      first = false;
    }
    out << it.key().mid(slash + 1) << "=" << Escape(it.value().toString()) << "\n";
  }
  return true;
}

QSettings::Format IniFormat() {
  // The function-local static registers the format once, on first use, and every later call
  // returns the same handle.
  static const QSettings::Format format = QSettings::registerFormat("ini", ReadIni, WriteIni);
  return format;
}

QString Key(const std::string& Section, const std::string& Ident) {
  return ToQ(Section) + "/" + ToQ(Ident);
}

}  // namespace

QString UserIniFileName(const std::string& Key) {
  // "Software\Quarnel" becomes Quarnel.ini in the configuration folder.
  QString name = ToQ(Key).section('\\', -1);
  // A key whose last backslash part is empty falls back to settings.ini.
  if (name.isEmpty()) name = "settings";
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(name + ".ini");
}

TQtRegIniFile::TQtRegIniFile(const std::string& Key) {
#ifdef Q_OS_WIN
  // The registry keeps the names too, except that QSettings nests a section holding "/".
  settings_ =
      std::make_unique<QSettings>("HKEY_CURRENT_USER\\" + ToQ(Key), QSettings::NativeFormat);
#else
  settings_ = std::make_unique<QSettings>(UserIniFileName(Key), IniFormat());
#endif
}

std::unique_ptr<TQtRegIniFile> TQtRegIniFile::OpenFile(const QString& FileName) {
  // Calls the private constructor directly, because make_unique cannot reach it.
  return std::unique_ptr<TQtRegIniFile>(
      new TQtRegIniFile(std::make_unique<QSettings>(FileName, IniFormat())));
}

std::string TQtRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                      const std::string& Default) {
  const QVariant value = settings_->value(Key(Section, Ident));
  // A missing value gives Default; a stored empty string comes back empty.
  return value.isValid() ? FromQ(value.toString()) : Default;
}

void TQtRegIniFile::WriteString(const std::string& Section, const std::string& Ident,
                                const std::string& Value) {
  settings_->setValue(Key(Section, Ident), ToQ(Value));
}

bool TQtRegIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  return settings_->contains(Key(Section, Ident));
}

void InstallQtUserRegistry() {
  SetUserRegistryOpener([](const std::string& Key) -> std::unique_ptr<TRegIniFile> {
    return std::make_unique<TQtRegIniFile>(Key);
  });
}

}  // namespace vkr::qt
