/*
 * Answers each question about the till's e-invoicing settings with a small query of its own, and
 * turns the first row, or the lack of one, into a plain value such as text, a number, a flag or a
 * pair of dates. The routines bind their parameters through a shared one-row reader and keep no
 * state between calls, so a changed setting is seen by the next call. Argument templates take a
 * second path: the text is cut at semicolons and each piece is resolved on its own, which may read
 * a connection parameter through the same transaction. Starting and ending the transaction is left
 * to the caller.
 */
#include "till/einvoice/ConfiguracionFE.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QFile>

namespace {

// The first row of a parameterised statement on the transaction's database;
// nullopt when there is none.
class Lectura {
public:
    Lectura(fb::Transaction& tr, const QString& sql) : q_(tr.DB(), tr, sql) {}
    // Returns the reader itself so that bindings can be chained. Every parameter has to be bound
    // before Leer, which executes the statement with the values set up to then.
    Lectura& Con(const QString& nombre, const QVariant& valor) {
        q_.ParamByName(nombre) = valor;
        return *this;
    }
    // Runs it; true when there is a row.
    bool Leer() {
        q_.ExecQuery();
        return !q_.Eof();
    }
    // Columns are counted from 0 in the order of the SELECT list, and mean something only after
    // Leer has returned true.
    fb::Field Campo(int i) const { return q_.FieldAt(i); }

private:
    fb::Query q_;
};

// A missing row and a row with an empty column both come out as empty text, so callers of this
// helper cannot tell the two apart.
QString TextoPrimeraFila(Lectura& l) { return l.Leer() ? l.Campo(0).AsString() : QString(); }

// The class list is pasted into the statement because one parameter cannot stand for a whole IN
// list; it must therefore be a constant from the code, as "1, 2", "3" and "4" are below. A null
// claseFactura means that the invoice class does not matter.
bool HayDefinicion(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, const QString& clases,
                   const qint16* claseFactura) {
    QString sql = QStringLiteral(
                      "SELECT COUNT(*) FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = :TIPO AND FDO_MODULO = :MODULO "
                      "AND FDO_ACTIVO = 1 AND FDO_CLASE IN (%1)")
                      .arg(clases);
    if (claseFactura)
        sql += QStringLiteral(" AND FDO_CLASE_FACTURA = :CLASE_FACTURA");
    Lectura l(tr, sql);
    l.Con(QStringLiteral("TIPO"), tipoDocumento).Con(QStringLiteral("MODULO"), modulo);
    // Hangs on the same pointer as the extra condition above, so the parameter is bound exactly
    // when the statement contains it.
    if (claseFactura)
        l.Con(QStringLiteral("CLASE_FACTURA"), *claseFactura);
    // COUNT(*) gives a row even when nothing matches, so it is the number that decides and not the
    // presence of a row.
    return l.Leer() && l.Campo(0).AsInteger() > 0;
}

// The active definition's column for type, module and invoice class.
QString ColumnaDefinicion(const char* columna, const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo,
                          qint16 claseFactura) {
    // A column name cannot be a bound parameter, so it is put into the text and has to come from a
    // literal in the code. With several active definitions the lowest FDO_ITEM wins, which keeps
    // the standard and the prefix coming from the same ordering.
    Lectura l(tr, QStringLiteral("SELECT FIRST 1 %1 FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = :TIPO "
                                 "AND FDO_MODULO = :MODULO AND FDO_CLASE_FACTURA = :CLASE_FACTURA "
                                 "AND FDO_ACTIVO = 1 ORDER BY FDO_ITEM")
                      .arg(QLatin1String(columna)));
    l.Con(QStringLiteral("TIPO"), tipoDocumento)
        .Con(QStringLiteral("MODULO"), modulo)
        .Con(QStringLiteral("CLASE_FACTURA"), claseFactura);
    return TextoPrimeraFila(l);
}

// The folder column of the provider's active row when its copy flag is 1.
QString RutaCopia(const char* copiar, const char* ruta, qint32 proveedor, fb::Transaction& tr) {
    // The folder fills %1 and the flag fills %2, the reverse of the order in which this function
    // receives them. Because the flag is tested in the WHERE clause, an inactive provider, a
    // switched-off copy and an unknown provider all end as the same empty path.
    Lectura l(tr, QStringLiteral("SELECT %1 FROM FEL_PARAMETROS WHERE FPA_COD_PROVEEDOR = :PROVEEDOR "
                                 "AND FPA_ESTADO = 1 AND %2 = 1")
                      .arg(QLatin1String(ruta), QLatin1String(copiar)));
    l.Con(QStringLiteral("PROVEEDOR"), proveedor);
    return TextoPrimeraFila(l);
}

enum class Variante { Envio, Pdf };

// Everything a template token may draw on. It is filled by position in the two public expansion
// functions, so the order of the fields must match theirs.
struct DatosExpansion {
    Variante variante;
    qint32 proveedor;
    QString documento;
    QString tipoDocumento;
    qint32 dia = 0;
    QString archivoPdf;
    // Where the PDF token delivers the file's bytes; null means that the file is not opened at
    // all.
    QByteArray* pdf = nullptr;
};

// Resolves one piece of a template. Whatever stands before "<#" is ignored, which is what lets
// Expandir pass pieces that still begin with their semicolon. For ";<#Con:ABC#>" the key becomes
// "Con:ABC" and the entry "ABC".
QString Entrada(const QString& pieza, const DatosExpansion& d, fb::Transaction& tr) {
    const qsizetype inicio = pieza.indexOf(QStringLiteral("<#"));
    if (inicio < 0)
        return {};
    QString clave = pieza.mid(inicio + 2);
    clave.remove(QStringLiteral("#>"));
    const QString cabeza = clave.left(4);
    const bool pdf = d.variante == Variante::Pdf;
    if (cabeza == u"Prm:") {
        // Just one character is looked at, so "Prm:12" reads parameter 1. With nothing after the
        // colon the character is null, fails the digit test and raises the conversion error.
        const QChar n = clave.size() > 4 ? clave[4] : QChar();
        if (!(n >= u'0' && n <= u'9'))
            throw ErrorConversion(
                QStringLiteral("'%1' no es un número de parámetro de conexión válido.").arg(clave.mid(4, 1)));
        return LeerParametroConexion(d.proveedor, qint16(n.digitValue()), tr);
    }
    if (cabeza == u"Con:" && !pdf)
        return clave.mid(4, 10);
    if (cabeza == u"Docu")
        return d.documento;
    if (cabeza == u"Type" && pdf)
        return d.tipoDocumento;
    if (cabeza == u"Year" && pdf)
        return QString::number(PartesFechaPeriodo(d.dia).ano);
    // The first four characters equal "PDF" only when the key is exactly those three letters. The
    // entry itself stays empty, since the content travels through the pointer and not through the
    // list.
    if (cabeza == u"PDF" && pdf) {
        if (d.pdf) {
            QFile archivo(d.archivoPdf);
            if (!archivo.open(QIODevice::ReadOnly))
                throw plataforma::Error(QStringLiteral("No se pudo leer el archivo %1.").arg(d.archivoPdf));
            *d.pdf = archivo.readAll();
        }
        return {};
    }
    return {};
}

// Positions are counted from 1, and each round starts on the separator that ended the one before.
// In "<#Docu#>;<#Year#>" the first piece is characters 1 to 8 and the second runs from the
// semicolon at 9 to the end at 17. A trailing semicolon leaves the position equal to the length,
// so the loop stops without adding an entry.
QStringList Expandir(const QString& plantilla, const DatosExpansion& d, fb::Transaction& tr) {
    QStringList entradas;
    const qint16 longitud = qint16(qMin<qsizetype>(plantilla.size(), 32767));
    qint16 posicion = 1;
    while (posicion < longitud) {
        const qint16 separador = PosicionDesde(plantilla, QStringLiteral(";"), qint16(posicion + 1));
        const qint16 fin = separador == 0 ? qint16(longitud + 1) : separador;
        entradas << Entrada(plantilla.mid(posicion - 1, fin - posicion), d, tr);
        if (separador == 0)
            break;
        posicion = separador;
    }
    return entradas;
}

}  // namespace

// A row without a start date is not chosen, because comparing null with the day is not true in
// SQL.
qint32 ProveedorActivo(qint32 dia, fb::Transaction& tr) {
    // Several rows in force: the latest start wins, a tie the lowest code, so
    // the answer never depends on the order the engine returns rows in.
    Lectura l(tr, QStringLiteral("SELECT FIRST 1 FPA_COD_PROVEEDOR FROM FEL_PARAMETROS WHERE FPA_ESTADO = 1 "
                                 "AND FPA_FECHA_INICIO <= :DIA ORDER BY FPA_FECHA_INICIO DESC, FPA_COD_PROVEEDOR"));
    l.Con(QStringLiteral("DIA"), dia);
    return l.Leer() ? l.Campo(0).AsInteger() : -1;
}

qint32 ContingenciaProveedor(qint32 dia, fb::Transaction& tr) {
    const qint32 proveedor = ProveedorActivo(dia, tr);
    // The -1 of "no provider" must stop here, before it is used as a provider code in the next
    // query.
    if (proveedor < 0)
        return 0;
    Lectura l(tr, QStringLiteral("SELECT FPA_CONTINGENCIA FROM FEL_PARAMETROS WHERE FPA_COD_PROVEEDOR = :PROVEEDOR"));
    l.Con(QStringLiteral("PROVEEDOR"), proveedor);
    return l.Leer() ? l.Campo(0).AsInteger() : 0;
}

QString RutaCopiaXml(qint32 proveedor, fb::Transaction& tr) {
    return RutaCopia("FPA_COPIAR_XML", "FPA_RUTA_XML", proveedor, tr);
}

QString RutaCopiaPdf(qint32 proveedor, fb::Transaction& tr) {
    return RutaCopia("FPA_COPIAR_PDF", "FPA_RUTA_PDF", proveedor, tr);
}

bool EsModoPruebas(qint32 proveedor, fb::Transaction& tr, qint16 tipoPruebas) {
    if (tipoPruebas != kPruebasFE && tipoPruebas != kPruebasFEE)
        return false;
    // Each test kind has its own mode column, so a provider can be in test for one kind and in
    // production for the other.
    Lectura l(
        tr, QStringLiteral("SELECT %1 FROM FEL_PARAMETROS WHERE FPA_COD_PROVEEDOR = :PROVEEDOR "
                           "AND FPA_ESTADO = 1")
                .arg(tipoPruebas == kPruebasFE ? QStringLiteral("FPA_MODO") : QStringLiteral("FPA_MODO_EQUIVALENTE")));
    l.Con(QStringLiteral("PROVEEDOR"), proveedor);
    // The null check comes first so that a mode nobody has set cannot count as 0, the value that
    // means test.
    return l.Leer() && !l.Campo(0).IsNull() && l.Campo(0).AsInteger() == 0;
}

bool EsFacturaElectronica(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura) {
    return HayDefinicion(tipoDocumento, tr, modulo, QStringLiteral("1, 2"), &claseFactura);
}

bool EsNotaCreditoElectronica(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura) {
    return HayDefinicion(tipoDocumento, tr, modulo, QStringLiteral("4"), &claseFactura);
}

bool EsNotaDebitoElectronica(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo) {
    return HayDefinicion(tipoDocumento, tr, modulo, QStringLiteral("3"), nullptr);
}

QString ObtenerEstandarDian(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura) {
    return ColumnaDefinicion("FDO_ESTANDAR_DIAN", tipoDocumento, tr, modulo, claseFactura);
}

QString ObtenerPrefijoDocumento(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura) {
    return ColumnaDefinicion("FDO_PREFIJO", tipoDocumento, tr, modulo, claseFactura);
}

TVigencia VigenciaResolucion(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura) {
    const QDate hoy = plataforma::Hoy();
    // Today is the starting value of both ends and each end is replaced on its own. A definition
    // with a start of 0 and a filled end therefore runs from today to the stored end.
    TVigencia vigencia{hoy, hoy};
    Lectura l(tr, QStringLiteral("SELECT FIRST 1 FDO_FECHA_INI, FDO_FECHA_FIN FROM FEL_DOCUMENTOS "
                                 "WHERE FDO_TIPO_DOC = :TIPO AND FDO_MODULO = :MODULO "
                                 "AND FDO_CLASE_FACTURA = :CLASE_FACTURA AND FDO_ACTIVO = 1 ORDER BY FDO_ITEM"));
    l.Con(QStringLiteral("TIPO"), tipoDocumento)
        .Con(QStringLiteral("MODULO"), modulo)
        .Con(QStringLiteral("CLASE_FACTURA"), claseFactura);
    if (l.Leer()) {
        const qint32 inicio = l.Campo(0).AsInteger();
        const qint32 fin = l.Campo(1).AsInteger();
        if (inicio > 0)
            vigencia.Inicio = PeriodoAFecha(inicio);
        if (fin > 0)
            vigencia.Fin = PeriodoAFecha(fin);
    }
    return vigencia;
}

qint32 ModoTransmision(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo) {
    Lectura l(tr, QStringLiteral("SELECT FIRST 1 FDO_MODO_TRANSMISION FROM FEL_DOCUMENTOS "
                                 "WHERE FDO_TIPO_DOC = :TIPO AND FDO_MODULO = :MODULO ORDER BY FDO_ITEM"));
    l.Con(QStringLiteral("TIPO"), tipoDocumento).Con(QStringLiteral("MODULO"), modulo);
    return l.Leer() ? l.Campo(0).AsInteger() : 0;
}

QString LeerUrlPruebas(fb::Transaction& tr, qint32 caja) {
    // Only this till's row: another till of the file in test mode must not
    // send a production till's documents to the test service.
    Lectura l(tr, QStringLiteral("SELECT URL_PRUEBAS_FE_DE FROM CAJA WHERE CODIGO = :CAJA "
                                 "AND (PRUEBAS_FE = 'S' OR PRUEBAS_FEE = 'S')"));
    l.Con(QStringLiteral("CAJA"), caja);
    return TextoPrimeraFila(l);
}

QString DireccionServicio(qint32 proveedor, qint32 caja, fb::Transaction& tr) {
    const QString pruebas = LeerUrlPruebas(tr, caja);
    // Empty test text covers a till outside test mode as well as one without a stored test
    // address; both go to the provider's own parameter.
    return pruebas.isEmpty() ? LeerParametroConexion(proveedor, kParametroDireccion, tr) : pruebas;
}

// The comparison is exact, without trimming, so an empty or padded standard gives 0, the answer
// for no method.
qint16 MetodoEstandarDian(const QString& estandar) {
    static const QStringList factura{QStringLiteral("01"), QStringLiteral("04"), QStringLiteral("20"),
                                     QStringLiteral("08"), QStringLiteral("06"), QStringLiteral("07")};
    if (factura.contains(estandar))
        return kMetodoFactura;
    if (estandar == u"05")
        return kMetodoOtraFactura;
    if (estandar == u"00")
        return kMetodoNotaDebito;
    if (estandar == u"02" || estandar == u"94")
        return kMetodoNotaCredito;
    return 0;
}

TMetodoProveedor LeerMetodo(qint32 proveedor, qint16 metodo, fb::Transaction& trComun) {
    TMetodoProveedor m;
    Lectura l(trComun, QStringLiteral("SELECT FEM_RUTA, FEM_PARAMETROS FROM FEL_METODOS "
                                      "WHERE FEM_COD_PROVEEDOR = :PROVEEDOR AND FEM_CODIGO = :METODO"));
    l.Con(QStringLiteral("PROVEEDOR"), proveedor).Con(QStringLiteral("METODO"), metodo);
    if (l.Leer()) {
        // Tells a missing operation from one whose route and template are merely empty.
        m.Existe = true;
        m.Ruta = l.Campo(0).AsString();
        // Latin-1 turns each stored byte into one character, so the positions counted by Expandir
        // match the bytes of the column.
        m.Parametros = QString::fromLatin1(l.Campo(1).AsBytes());
    }
    return m;
}

QStringList ExpandirParametrosMetodo(const QString& plantilla, qint32 proveedor, const QString& documento,
                                     fb::Transaction& tr) {
    return Expandir(plantilla, DatosExpansion{Variante::Envio, proveedor, documento, {}, 0, {}, nullptr}, tr);
}

QStringList ExpandirParametrosMetodoPdf(const QString& plantilla, qint32 proveedor, const QString& documento,
                                        const QString& tipoDocumento, qint32 dia, const QString& archivoPdf,
                                        fb::Transaction& tr, QByteArray* pdf) {
    return Expandir(plantilla, DatosExpansion{Variante::Pdf, proveedor, documento, tipoDocumento, dia, archivoPdf, pdf},
                    tr);
}
