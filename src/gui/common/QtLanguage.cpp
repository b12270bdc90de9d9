#include "gui/common/QtLanguage.h"

#include "gui/common/ProgramState.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace qx::gui
{

namespace
{
// The one translator of Qt's own texts, owned by the application.
QPointer<QTranslator> g_translator;
QString g_locale;
} // namespace

QString applyQtLanguage(const Texts& texts)
{
    const QString name = texts.text(TextId::QtLocale).trimmed();
    if (name == g_locale && (g_translator || name.isEmpty()))
        return g_translator ? g_locale : QString();
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
    }
    g_locale = name;
    // Only a name that reads as a locale is looked for: the C locale stands for every name Qt
    // cannot read, and English is Qt's own.
    const QLocale locale(name);
    if (name.isEmpty() || locale.language() == QLocale::C || locale.language() == QLocale::English)
        return {};
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    g_translator = translator;
    return g_locale;
}

QString withoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 == text.size())
                break;
            ++i; // "&&" stands for "&"; "&x" is x underlined
        }
        plain += text[i];
    }
    return plain;
}

} // namespace qx::gui
