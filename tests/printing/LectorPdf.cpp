#include "tests/printing/LectorPdf.h"

#include <QProcess>
#include <QRegularExpression>

namespace prueba {

namespace {

QString Salida(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

InfoPdf LeerInfoPdf(const QString& archivo) {
    InfoPdf info;
    const QString texto = Salida(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("99999"), archivo});
    const QRegularExpression paginas(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    info.paginas = paginas.match(texto).captured(1).toInt();
    // "Page    1 size: 734.17 x 946.77 pts"
    const QRegularExpression tamano(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                    QRegularExpression::MultilineOption);
    for (auto m = tamano.globalMatch(texto); m.hasNext();) {
        const auto t = m.next();
        info.tamanos.emplace_back(t.captured(1).toDouble() * 25.4 / 72, t.captured(2).toDouble() * 25.4 / 72);
    }
    return info;
}

QString TextoPaginaPdf(const QString& archivo, int n) {
    return Salida(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                   QStringLiteral("-layout"), archivo, QStringLiteral("-")});
}

}  // namespace prueba
