// Fuzz targets of the transfers between stores (the target comes from
// QUORVI_TRASLADO at build time):
//   Archivo  the transfer file's reader (backoffice/inventory/ArchivoTraslado.h):
//            what it reads is written again and read back, and must give
//            the same records, each written with its 20 fields and CR LF;
//   Entrada  the transfer-receipt import's 23-field layout, every row
//            checked against a store in memory; an accepted row must be a
//            whole receipt line (a positive quantity and value, class "E",
//            type "ET", this store's, an origin document that fits);
//   Salida   the import of transfer-out lines' 7-field layout, the same way;
//            an accepted row leaves a positive quantity to a known store.
// For the imports the input's first two bytes choose the "Formatos" tab's
// settings (fuzz/FormatosFuzz.h); the transfer file is always read day first.
// Built and run by scripts/fuzz.
#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/Importacion.h"
#include "backoffice/interchange/ImportacionEntradaTraslado.h"
#include "backoffice/inventory/ArchivoTraslado.h"
#include "backoffice/inventory/SalidaTraslado.h"
#include "fuzz/FormatosFuzz.h"

#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

enum class TObjetivo { Archivo, Entrada, Salida };
constexpr TObjetivo kObjetivo = TObjetivo::QUORVI_TRASLADO;

// A store whose answers follow from the values asked: products by code
// (every seventh missing), units 1 to 8, the initial period in 2020.
class TiendaEnMemoria : public TCatalogoImportacion {
public:
    bool ProductoExiste(qint64 codigo, qint64 subcodigo) override {
        return codigo % 7 != 0 && subcodigo > 0 && subcodigo < 10;
    }
    QString BuscarDatoArticulo(const QString&, qint64, qint64) override { return {}; }
    std::optional<std::pair<qint64, qint64>> ProductoPorCampo(const QString&, const QString&) override {
        return std::nullopt;
    }
    TProducto ProductoPorBarras(const QString&) override { return {}; }
    bool TipoDeClase(const QString&, const QString&) override { return false; }
    TTipoDocumentoInventario PrimerTipoFisico() override { return {}; }
    bool DocumentoRegistrado(const QString&) override { return false; }
    QDate PeriodoInicial() override { return QDate(2020, 1, 1); }
    bool UnidadExiste(qint64 codigo) override { return codigo >= 1 && codigo <= 8; }
    Moneda Existencia(qint64, qint64, const QDate&) override { return {}; }
    Moneda CostoUnitario(qint64, qint64, const QDate&) override { return {}; }
};

QString Escribir(const uint8_t* datos, size_t tam, const char* sufijo) {
    const QString ruta = QStringLiteral("/dev/shm/quorvi_fuzz_traslado_%1_%2").arg(getpid()).arg(QLatin1String(sufijo));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    archivo.write(reinterpret_cast<const char*>(datos), qint64(tam));
    return ruta;
}

QStringList Registros(datos::TClientDataSet& cds) {
    QStringList r;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        QStringList campos;
        for (int i = 0; i < cds.FieldCount(); ++i)
            campos << TextoCampoTraslado(cds.Fields(i));
        r << campos.join(u'|');
    }
    return r;
}

void Archivo(const uint8_t* datos, size_t tam) {
    const QString ruta = Escribir(datos, tam, "a");
    datos::TClientDataSet leido;
    DefinirArchivoTraslado(leido);
    try {
        LeerArchivoTraslado(ruta, leido);
    } catch (const ErrorLecturaImportacion&) {
        if (leido.RecordCount() != 0)
            __builtin_trap();
        return;
    }
    const QString copia = ruta + QStringLiteral(".copia");
    EscribirArchivoTraslado(leido, copia);
    QFile f(copia);
    if (!f.open(QIODevice::ReadOnly))
        __builtin_trap();
    const QByteArray bytes = f.readAll();
    f.close();
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        __builtin_trap();
    const QList<QByteArray> lineas = bytes.split('\n');
    if (lineas.size() - 1 != leido.RecordCount())
        __builtin_trap();
    for (qsizetype i = 0; i + 1 < lineas.size(); ++i)
        if (lineas[i].count(';') != qsizetype(kCamposArchivoTraslado) - 1 || !lineas[i].endsWith('\r') ||
            lineas[i].chopped(1).contains('\r'))
            __builtin_trap();
    // Once written and read again, a file reads back as it was written. (A
    // first file whose Latin-1 bytes happen to be valid UTF-8 is read as
    // UTF-8: the round after it is the one that must hold.)
    QByteArray anterior = bytes;
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        datos::TClientDataSet otra;
        DefinirArchivoTraslado(otra);
        const QString entrada = ruta + QStringLiteral(".vuelta%1").arg(vuelta);
        const QString salida = ruta + QStringLiteral(".vuelta%1").arg(vuelta + 1);
        QFile e(entrada);
        if (!e.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        e.write(anterior);
        e.close();
        try {
            LeerArchivoTraslado(entrada, otra);
        } catch (const ErrorLecturaImportacion&) {
            __builtin_trap();
        }
        if (otra.RecordCount() != leido.RecordCount())
            __builtin_trap();
        EscribirArchivoTraslado(otra, salida);
        QFile s(salida);
        if (!s.open(QIODevice::ReadOnly))
            __builtin_trap();
        const QByteArray nueva = s.readAll();
        if (vuelta == 1 && nueva != anterior)
            __builtin_trap();
        anterior = nueva;
    }
}

void Importar(const uint8_t* datos, size_t tam) {
    if (tam < 2)
        return;
    const TFormatosImportacion f = FormatosFuzz(datos[0], datos[1]);
    const QString ruta = Escribir(datos + 2, tam - 2, "i");
    TiendaEnMemoria tienda;
    TRecepcionTraslado recepcion;
    recepcion.Almacen = 2;
    recepcion.Tipo.Existe = true;
    recepcion.Tipo.Tipo = QStringLiteral("ET");
    recepcion.Tipo.Consecutivo = QStringLiteral("00000041");
    datos::TClientDataSet cds;
    if (kObjetivo == TObjetivo::Entrada) {
        DefinirImportacionEntradaTraslado(cds);
        cds.BeforePost = [&](datos::TDataSet& fila) { RevisarFilaEntradaTraslado(fila, recepcion, tienda); };
    } else {
        DefinirImportacionSalidaTraslado(cds);
        cds.BeforePost = [&](datos::TDataSet& fila) {
            RevisarFilaSalidaTraslado(fila, tienda, [](qint64 c) { return c >= 1 && c <= 5; });
        };
    }
    cds.CreateDataSet();
    try {
        const TContenidoImportacion c = LeerArchivoImportacion(ruta, TOrigenImportacion::Texto);
        int linea = 0;
        LlenarImportacion(cds, c, f, linea, TEventosLectura{[](const QString&) {}, {}});
    } catch (const ErrorLecturaImportacion&) {
        return;
    }
    for (cds.First(); !cds.Eof(); cds.Next()) {
        auto campo = [&cds](const char* n) -> const datos::TField& { return cds.FieldByName(QLatin1String(n)); };
        if (!(campo("CANTIDAD").AsFloat() > 0))
            __builtin_trap();
        (void)Moneda::DesdeDouble(campo("CANTIDAD").AsFloat());
        if (kObjetivo == TObjetivo::Salida) {
            if (campo("ALMACEN_DESTINO").AsInteger() < 1 || campo("ALMACEN_DESTINO").AsInteger() > 5)
                __builtin_trap();
            continue;
        }
        if (!(campo("VALOR_TOTAL").AsCurrency() > Moneda()) || campo("CLASE").AsString() != QLatin1String("E") ||
            campo("TIPO").AsString() != QLatin1String("ET") || campo("ALMACEN").AsInteger() != 2 ||
            campo("ALMACEN_DESTINO").AsInteger() != 2 || campo("ALMACEN_ORIGEN").AsInteger() < 1 ||
            campo("DOCUMENTO").AsString() != recepcion.Numero() ||
            DocumentoOrigenTraslado(campo("TIPO_ORIGEN").AsString(), campo("NUMERO").AsString()).size() > 12)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
    if (kObjetivo == TObjetivo::Archivo)
        Archivo(datos, tam);
    else
        Importar(datos, tam);
    return 0;
}
