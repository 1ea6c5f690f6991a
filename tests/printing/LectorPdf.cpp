/*
 * Runs poppler's command-line tools as child processes and turns their output into page counts,
 * sizes, texts and images that a test can compare. The tool calls share one helper, which answers
 * an empty string on failure, so an unreadable PDF shows up as zero pages or empty text and not as
 * an exception. The golden-image check chains rendering, optional recording and a pixel
 * comparison.
 */
#include "tests/printing/LectorPdf.h"

#include "tests/support/TestSupport.h"

#include <QProcess>

#include <QRegularExpression>
#include <cstdlib>

namespace prueba {

namespace {

QString Salida(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    // waitForFinished is also false when the tool cannot be started, so a missing program ends
    // here as well.
    if (!p.waitForFinished(prueba::kEsperaMaxima) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

InfoPdf LeerInfoPdf(const QString& archivo) {
    InfoPdf info;
    const QString texto = Salida(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("99999"), archivo});
    const QRegularExpression paginas(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    // Without a match the capture is empty and toInt gives 0.
    info.paginas = paginas.match(texto).captured(1).toInt();
    // "Page    1 size: 734.17 x 946.77 pts"
    const QRegularExpression tamano(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                    QRegularExpression::MultilineOption);
    for (auto m = tamano.globalMatch(texto); m.hasNext();) {
        const auto t = m.next();
        // A point is 1/72 inch: 734.17 x 25.4 / 72 = 259.0 mm.
        info.tamanos.emplace_back(t.captured(1).toDouble() * 25.4 / 72, t.captured(2).toDouble() * 25.4 / 72);
    }
    return info;
}

QString TextoPaginaPdf(const QString& archivo, int n) {
    return Salida(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                   QStringLiteral("-layout"), archivo, QStringLiteral("-")});
}

QImage PaginaPdfGris(const QString& archivo, int resolucion, const QString& base) {
    Salida(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(resolucion), QStringLiteral("-gray"),
                                        QStringLiteral("-png"), QStringLiteral("-singlefile"), archivo, base});
    return QImage(base + QStringLiteral(".png"));
}

double DiferenciaPaginas(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 distintos = 0;
    // Greys run from 0 to 255 and must be more than 96 apart: 200 against 110 counts as equal, 200
    // against 100 as different.
    for (int f = 0; f < x.height(); ++f)
        for (int c = 0; c < x.width(); ++c)
            if (std::abs(qGray(x.pixel(c, f)) - qGray(y.pixel(c, f))) > 96)
                ++distintos;
    return double(distintos) / (qint64(x.width()) * x.height());
}

double DiferenciaConDorada(const QString& archivo, int resolucion, const QString& dorada) {
    const QImage hecha = PaginaPdfGris(archivo, resolucion, archivo + QStringLiteral(".pagina"));
    if (hecha.isNull())
        return 1;
    // Saving comes before the comparison, so a recording run compares with the file just written.
    if (qEnvironmentVariableIsSet("QUORVI_GRABAR_DORADOS"))
        hecha.save(dorada);
    return DiferenciaPaginas(hecha, QImage(dorada));
}

}  // namespace prueba
