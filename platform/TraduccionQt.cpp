/*
 * Loads Qt's Spanish base translation and installs it once for each application object.
 */
#include "platform/TraduccionQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace plataforma {

void InstalarTraduccionQt() {
    // QPointer becomes null when the application is destroyed, so a later application gets its
    // translation even at the same address.
    static QPointer<QCoreApplication> instalada;
    if (!QCoreApplication::instance() || instalada == QCoreApplication::instance())
        return;
    instalada = QCoreApplication::instance();
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

}  // namespace plataforma
