#pragma once
// A text a person reads, in the program's language: Tr("frmMain", "No Questions") is
// QCoreApplication::translate with the window's or engine's name as its context, so it is the
// English text itself until a translation is loaded (the windows' program loads one for the
// user's locale; the command-line tools load none). lupdate reads Tr(context, source) as
// translate (-tr-function-alias translate+=Tr), so both arguments must be string literals; a text
// kept in a constant is marked with QT_TRANSLATE_NOOP and translated with Tr::Of where it is used.
//
// Placeholders %1, %2, ... are filled in one pass by calling the result, Tr(c, "%1 of %2")(3, 5):
// a name that itself holds "%2" stays as typed. Needs Qt Core (nothing of Qt Gui or Widgets).
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>

class Tr {
public:
    Tr(const char* context, const char* source) : text_(QCoreApplication::translate(context, source)) {}
    // A source text that means more than one thing (a key's letter) says which.
    Tr(const char* context, const char* source, const char* disambiguation)
        : text_(QCoreApplication::translate(context, source, disambiguation)) {}
    // The translation of a text marked elsewhere with QT_TRANSLATE_NOOP(context, source).
    static Tr Of(const char* context, const char* source) { return Tr(context, source); }

    template <typename... Args>
    Tr operator()(const Args&... args) const {
        const QStringList values{Text(args)...};
        Tr filled(*this);
        filled.text_ = Fill(text_, values);
        return filled;
    }

    operator QString() const { return text_; }
    operator std::string() const { return text_.toStdString(); }
    QString Q() const { return text_; }
    std::string S() const { return text_.toStdString(); }

private:
    static QString Text(const QString& s) { return s; }
    static QString Text(const std::string& s) { return QString::fromStdString(s); }
    static QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
    static QString Text(const char* s) { return QString::fromUtf8(s); }
    static QString Text(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
    static QString Text(const Tr& t) { return t.text_; }
    // Numbers as plain digits, whatever the locale groups them with.
    template <std::integral N>
    static QString Text(N n) { return QString::fromStdString(std::to_string(n)); }

    // %1 .. %99 replaced by values[0] ..; a placeholder without a value, and every other "%",
    // stay as they are.
    static QString Fill(const QString& pattern, const QStringList& values) {
        QString out;
        out.reserve(pattern.size());
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
                qsizetype end = i + 1;
                int n = 0;
                while (end < pattern.size() && pattern[end].isDigit() && end < i + 3) n = n * 10 + pattern[end++].digitValue();
                if (n >= 1 && n <= values.size()) {
                    out += values[n - 1];
                    i = end - 1;
                    continue;
                }
            }
            out += c;
        }
        return out;
    }

    QString text_;
};

