// Fuzz target of one inventory import's record layout (the import comes from
// QUORVI_IMPORTACION at build time: Entradas, AjusteFisico, AjusteAutomatico,
// AjustePorBarras): the input's first two bytes choose the "Formatos" tab's
// settings (fuzz/FormatosFuzz.h) and whether a count type exists, the rest is a text file. The
// file is read into the layout as the screen reads it, every row checked
// against a store in memory (screen 1260 tallying its barcodes first), and
// every accepted row made into its line, which must be whole: a 12-character
// number, a class that follows the quantity's sign, amounts to cents.
// Built and run by scripts/fuzz.
#include "backoffice/inventory/ImportacionInventario.h"
#include "backoffice/interchange/Importacion.h"
#include "fuzz/FormatosFuzz.h"

#include <QFile>

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr TTipoImportacionInventario kTipo = TTipoImportacionInventario::QUORVI_IMPORTACION;

// A store whose answers follow from the values asked: products by code
// (every seventh missing), barcodes beginning with "77", the types "EN" and
// "IF", numbers ending in 9 already used, stocks up to near the largest
// amount the line can hold.
class TiendaEnMemoria : public TCatalogoImportacion {
public:
    explicit TiendaEnMemoria(bool conTipoFisico) : conTipoFisico_(conTipoFisico) {}

    bool ProductoExiste(qint64 codigo, qint64 subcodigo) override {
        return codigo % 7 != 0 && subcodigo > 0 && subcodigo < 10;
    }
    QString BuscarDatoArticulo(const QString& columna, qint64 codigo, qint64) override {
        if (columna == QLatin1String("TARIFA_IVA"))
            return codigo % 3 == 0 ? QStringLiteral("19.00") : QStringLiteral("5");
        if (columna == QLatin1String("NOMBRE"))
            return QStringLiteral("PRODUCTO %1 ").arg(codigo).repeated(40);
        return QStringLiteral("%1-%2").arg(columna).arg(codigo);
    }
    std::optional<std::pair<qint64, qint64>> ProductoPorCampo(const QString&, const QString& valor) override {
        if (valor.isEmpty() || !valor.at(0).isDigit())
            return std::nullopt;
        return std::pair<qint64, qint64>{qHash(valor) % 100000 + 1, 1};
    }
    TProducto ProductoPorBarras(const QString& barras) override {
        TProducto p;
        if (barras.startsWith(QLatin1String("77"))) {
            p.Codigo = qint64(qHash(barras) % 100000) + 1;
            p.Subcodigo = 1;
            p.Nombre = barras;
            p.Referencia = barras.left(10);
        }
        return p;
    }
    bool TipoDeClase(const QString& tipo, const QString& clase) override {
        return (tipo == QLatin1String("EN") && clase == QLatin1String("EB")) ||
               (tipo == QLatin1String("IF") && clase == QLatin1String("IF"));
    }
    TTipoDocumentoInventario PrimerTipoFisico() override {
        TTipoDocumentoInventario t;
        if (conTipoFisico_) {
            t.Existe = true;
            t.Tipo = QStringLiteral("IF");
            t.Consecutivo = QStringLiteral("00000041");
            t.Clase = QStringLiteral("IF");
        }
        return t;
    }
    bool DocumentoRegistrado(const QString& numero) override { return numero.endsWith(u'9'); }
    QDate PeriodoInicial() override { return QDate(2020, 1, 1); }
    bool UnidadExiste(qint64 codigo) override { return codigo >= 1 && codigo <= 8; }
    Moneda Existencia(qint64 codigo, qint64, const QDate& fecha) override {
        if (codigo % 1000 == 999)
            return Moneda::DesdeDouble(9.2e14);
        return Moneda::DesdeDouble(double(codigo % 50) - 10.5 + fecha.day() / 10.0);
    }
    Moneda CostoUnitario(qint64 codigo, qint64, const QDate&) override {
        return codigo % 1000 == 998 ? Moneda::DesdeDouble(9e14) : Moneda::DesdeDouble(double(codigo % 97) * 1.25);
    }

private:
    bool conTipoFisico_;
};

void Comprobar(const datos::TClientDataSet& cds) {
    const TLineaImportada l = LineaImportada(cds, kTipo);
    if (l.Documento.size() != 12 || (l.Clase != QLatin1String("E") && l.Clase != QLatin1String("S")) ||
        l.Tipo != ClaseImportacion(kTipo) || l.ValorTotal.Redondear(2) != l.ValorTotal ||
        l.ValorIva.Redondear(2) != l.ValorIva)
        __builtin_trap();
    if (EsConteo(kTipo) && (l.Clase == QLatin1String("S")) != (l.Cantidad < 0))
        __builtin_trap();
    if (!EsConteo(kTipo) && !(l.Cantidad > 0))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tam) {
    if (tam < 2)
        return 0;
    const TFormatosImportacion f = FormatosFuzz(datos[0], datos[1]);
    TiendaEnMemoria tienda((datos[1] & 0x04) == 0);
    static const QString ruta = QStringLiteral("/dev/shm/quorvi_fuzz_inv_%1").arg(getpid());
    {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        archivo.write(reinterpret_cast<const char*>(datos + 2), qint64(tam - 2));
    }
    try {
        const TContenidoImportacion c = LeerArchivoImportacion(ruta, TOrigenImportacion::Texto);
        datos::TClientDataSet cds;
        DefinirImportacionInventario(cds, kTipo);
        const QDate hoy(2026, 6, 15);
        cds.BeforePost = [&tienda, hoy](datos::TDataSet& fila) {
            RevisarFilaImportacion(fila, kTipo, tienda, hoy, [](const QString&) {});
        };
        cds.CreateDataSet();
        int linea = 0;
        const TEventosLectura eventos{[](const QString&) {}, {}};
        if (kTipo == TTipoImportacionInventario::AjustePorBarras) {
            TConteoBarras conteo;
            conteo.CdsArchivotxt.BeforePost = [&](datos::TDataSet&) { (void)conteo.ContarFila(tienda); };
            LlenarImportacion(conteo.CdsArchivotxt, c, f, linea, eventos);
            conteo.PasarAImportacion(cds, [](const plataforma::Error& e) { (void)TextoErrorImportacion(e); });
        } else {
            LlenarImportacion(cds, c, f, linea, eventos);
        }
        for (cds.First(); !cds.Eof(); cds.Next())
            Comprobar(cds);
    } catch (const ErrorLecturaImportacion&) {
    }
    return 0;
}
