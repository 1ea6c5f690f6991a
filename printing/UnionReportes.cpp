/*
 * Joins saved report files into one, or cuts chosen pages out of one. Both operations load whole
 * reports, move the wanted pages into a fresh TReporteGuardado titled after the first source, and
 * write the destination last. A source that fails to load therefore leaves the destination
 * untouched, and the destination may itself be one of the sources.
 */
#include "printing/UnionReportes.h"

#include "printing/PaginasImpresas.h"

namespace impresion {

namespace {

int EnteroDeEntrada(const QString& texto, const QString& lista) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ErrorImpresion(
            QStringLiteral("\"%1\" no es un número de página válido en la lista \"%2\".").arg(texto, lista));
    return n;
}

// Whether page i is named by an entry of the list, scanned from its start
// up to the first entry that names it (an entry after it is never read).
bool PaginaEnLista(int i, const QString& lista) {
    QString desde;
    QString texto;
    bool conRango = false;
    for (const QChar c : lista) {
        if (c == u'-') {
            desde = texto;
            conRango = true;
            texto.clear();
        } else if (c == u',') {
            // For "1-3," desde is "1" and texto "3" here; a lone "5," uses 5 for both ends. A
            // reversed range such as "3-1," names no page, and an empty entry raises, since an
            // empty text is not a number.
            const int fin = EnteroDeEntrada(texto, lista);
            const int inicio = conRango ? EnteroDeEntrada(desde, lista) : fin;
            if (inicio <= i && i <= fin)
                return true;
            texto.clear();
            desde.clear();
            conRango = false;
        } else {
            texto += c;
        }
    }
    return false;
}

}  // namespace

int UnirReportes(const QString& destino, const QStringList* fuentes) {
    int resultado = kReportesUnidos;
    if (destino.isEmpty())
        resultado = kSinArchivoDestino;
    // A null list returns at once because the next test dereferences it.
    if (!fuentes)
        return kSinListaReportes;
    if (fuentes->isEmpty())
        resultado = kListaReportesVacia;
    if (resultado != kReportesUnidos)
        return resultado;

    TReporteGuardado unido;
    bool primero = true;
    for (const QString& archivo : *fuentes) {
        TReporteGuardado fuente = LeerReporte(archivo);
        if (primero)
            unido.titulo = fuente.titulo;
        primero = false;
        for (TPaginaRegistrada& p : fuente.paginas)
            unido.paginas.push_back(std::move(p));
    }
    // The header's page count is written from the pages now in the report.
    GrabarReporte(destino, unido);
    return resultado;
}

int UnirReportes(const QString& destino, const QStringList& fuentes) { return UnirReportes(destino, &fuentes); }

int ExtraerPaginasReporte(const QString& fuente, const QString& destino, const QString& paginas) {
    TReporteGuardado origen = LeerReporte(fuente);
    TReporteGuardado extraido;
    extraido.titulo = origen.titulo;
    // Page numbers start at 1 and the vector at 0. Each i is visited once, so a moved-out page is
    // not read again.
    for (int i = 1; i <= int(origen.paginas.size()); ++i)
        if (PaginaEnLista(i, paginas))
            extraido.paginas.push_back(std::move(origen.paginas[size_t(i) - 1]));
    GrabarReporte(destino, extraido);
    return 1;
}

}  // namespace impresion
