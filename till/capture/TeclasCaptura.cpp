/*
 * Answers the questions the capture grid asks about a function code, reads the numbers typed into
 * a line, and lays out the grid's columns. The code checks are lookups in sets of codes built on
 * first use, so a new code usually means editing a range here. LeerNumeroCaptura turns typed text
 * into a verdict the grid's cells act on. LeerConfiguracionCaptura fetches the cashier's rows, and
 * DisenarGrillaCaptura turns them into widths and a column list without touching the database.
 */
#include "till/capture/TeclasCaptura.h"

#include "common/FncQuorvi.h"
#include "till/core/CapturaVenta.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

#include <bitset>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

using TConjunto = std::bitset<kUltimaFuncion + 1>;

// Codes and closed ranges {desde, hasta}.
TConjunto Conjunto(std::initializer_list<std::pair<int, int>> rangos) {
    // Both ends count: {6, 8} sets 6, 7 and 8. A range past kUltimaFuncion makes set throw
    // std::out_of_range, so raise that constant before adding higher codes.
    TConjunto c;
    for (const auto& [desde, hasta] : rangos)
        for (int i = desde; i <= hasta; ++i)
            c.set(size_t(i));
    return c;
}

// The bounds are tested before the cast because a negative code would become a huge index and test
// would throw. A code outside 0 to 42 is simply in no set.
bool En(const TConjunto& c, int codigo) { return codigo >= 0 && codigo <= kUltimaFuncion && c.test(size_t(codigo)); }

}  // namespace

bool FuncionPasaCursor(int codigo) { return codigo == 12 || codigo == 19 || codigo == 34; }

bool FuncionConAccion(int codigo) {
    static const TConjunto conAccion = Conjunto({{1, 14}, {16, 17}, {20, 29}, {32, 32}, {34, 35}, {37, 42}});
    return En(conAccion, codigo);
}

// Each code listed here is also in FuncionConAccion's set. Codes such as 3, 9, 12 and 39 have an
// action but are absent here, so their ESTADO is not asked for.
bool FuncionRevisaActiva(int codigo) {
    static const TConjunto revisadas =
        Conjunto({{1, 2}, {6, 8}, {10, 10}, {13, 13}, {16, 16}, {22, 24}, {26, 29}, {32, 32}, {34, 35}, {37, 38}});
    return En(revisadas, codigo);
}

bool FuncionActiva(int codigo) { return EstadoFuncion(codigo) == QLatin1String("A"); }

TFiltroFuncion FiltrarFuncionCaptura(int codigo, bool devolucionEnCurso, const QString& etiqueta) {
    // The return in course is decided first and works the other way round from the label sets: it
    // lists what may pass, and the label is not looked at.
    if (devolucionEnCurso)
        return codigo == 9 || codigo == 12 || codigo == 14 || codigo == 25 ? TFiltroFuncion::Ejecutar
                                                                           : TFiltroFuncion::RechazarDevolucion;
    // The sets of the quote, the layaway and the invoice hold codes 0 to 39:
    // a higher code always passes them.
    static const TConjunto devolucion = Conjunto({{1, 8}, {10, 11}, {13, 38}});
    static const TConjunto cotizacion = Conjunto({{1, 2}, {6, 7}, {10, 10}, {14, 27}, {29, 30}, {32, 33}, {36, 38}});
    static const TConjunto separacion = Conjunto({{1, 2}, {6, 8}, {10, 11}, {14, 27}, {29, 30}, {32, 33}, {36, 38}});
    static const TConjunto factura =
        Conjunto({{1, 2}, {14, 16}, {18, 18}, {24, 25}, {27, 27}, {30, 30}, {32, 32}, {36, 36}, {38, 38}});
    static const TConjunto notaDebito = Conjunto({{1, 8}, {10, 11}, {14, 27}, {29, 39}});
    // The pairs only refer to the static sets, so no set is copied on each key.
    const std::pair<const QString&, const TConjunto&> filtros[] = {
        {kEtiquetaDevolucion, devolucion}, {kEtiquetaCotizacion, cotizacion}, {kEtiquetaSeparacion, separacion},
        {kEtiquetaFactura, factura},       {kEtiquetaNotaDebito, notaDebito},
    };
    // Codes 9 and 12 are in none of these sets and pass under each label, and a label that matches
    // no caption blocks nothing. With the invoice's label, code 16 is ignored and code 17 runs.
    for (const auto& [caption, bloqueados] : filtros)
        if (etiqueta == caption && En(bloqueados, codigo))
            return TFiltroFuncion::Ignorar;
    return TFiltroFuncion::Ejecutar;
}

// ---- Numbers ------------------------------------------------------------------------

bool AdmiteMenos(const QString& campo, bool lineaDevuelta) {
    return lineaDevuelta && campo.compare(QLatin1String("CANTIDAD"), Qt::CaseInsensitive) == 0;
}

// The checks run in a fixed order: readable number, capital E, size, decimals. The result starts
// as NoValido, so the later refusals only need to set the message.
TLecturaNumero LeerNumeroCaptura(const QString& texto, double otroFactor) {
    TLecturaNumero r;
    const QString kNoValido = QStringLiteral(
        "El valor NO es válido: \nPuede haber digitado un valor muy grande o puede estar "
        "digitando doble punto para incluir decimales. Por favor revise.");
    const QString kMuyGrande =
        QStringLiteral("El valor NO es válido: \nPuede haber digitado un valor muy grande. Por favor revise.");
    // ',' separates thousands only ("1,250.5"); "1,5" is no number, it was
    // never 15.
    bool ok = false;
    const double valor = LeerNumeroTecleado(texto, ok);
    if (!ok) {
        r.Resultado = TNumeroCaptura::NoValido;
        r.Mensaje = kNoValido;
        return r;
    }
    // The commas go only after the reader has accepted the grouping; removing them first would
    // turn "1,5" into 15.
    QString limpio = texto.trimmed();
    limpio.remove(u',');
    // Tested before the size so that "2E3" gives the text 1 and its own result, while "2e3" goes
    // on to the remaining checks as 2000.
    if (limpio.contains(u'E')) {
        r.Resultado = TNumeroCaptura::Exponente;
        r.Texto = QStringLiteral("1");
        r.Valor = 1;
        r.Mensaje = kMuyGrande;
        return r;
    }
    // Past what the line's columns hold (the value, or the line's total it
    // makes with the other factor): refused here, not by the save.
    if (std::fabs(valor) > kMaximoNumeroCaptura || std::fabs(valor * otroFactor) > kMaximoNumeroCaptura) {
        r.Mensaje = kMuyGrande;
        return r;
    }
    // Decimals past the columns' six would be rounded away by the engine.
    if (const qsizetype punto = limpio.indexOf(u'.'); punto >= 0 && !limpio.contains(u'e')) {
        QString decimales = limpio.mid(punto + 1);
        while (decimales.endsWith(u'0'))
            decimales.chop(1);
        if (decimales.size() > kDecimalesNumeroCaptura) {
            r.Mensaje = kNoValido;
            return r;
        }
    }
    // The field takes the typed digits without commas, not a reformatted double, so "1,250.50"
    // stays "1250.50".
    r.Resultado = TNumeroCaptura::Valido;
    r.Texto = limpio;
    r.Valor = valor;
    return r;
}

// ---- Grid layout ---------------------------------------------------------------------

TTituloColumna TituloColumnaCaptura(const QString& campo) {
    struct Titulo {
        const char* campo;
        const char* titulo;
        bool derecha;
    };
    static const Titulo kTitulos[] = {
        {"CANTIDAD", "CANTIDAD", false},
        {"VR_UNITARIO", "VR. UNIDAD", true},
        {"VR_TOTAL", "VR. TOTAL", true},
        {"TF_DESCUENTO", "% DESC.", false},
        {"VR_DESCUENTO", "VR. DESC.", true},
        {"TF_IVA", "% IVA", false},
        {"VR_IVA", "VR. IVA", true},
        {"TF_CONSUMO", "% CONS.", false},
        {"VR_CONSUMO", "VR. CONS.", true},
        {"VR_NETO", "VR. NETO", true},
        {"VR_BASE", "VR. BASE", true},
        {"CODIGO_CONCEPTO", "COD.INT.", false},
        {"NOMBRE_UNIDAD", "UNIDAD", true},
        {"PESABLE", "¿PESABLE?", false},
        {"CODIGO_BARRAS", "CODIGO BARRAS", false},
        {"REFERENCIA", "REFERENCIA", false},
        {"CLASIFICACION", "CLASIFICACION", false},
        {"DTO_TRAN_ADICIONAL", "DTO. ADICIONAL", true},
        {"TF_DTO_TRAN_ADICIONAL", "% DTO. ADICIONAL", true},
        {"SERIAL", "SERIAL", false},
        {"CLASIFICACION_NOM", "NOMBRE CLASIFICACION", false},
        {"CANTIDADVEN_EMPAQUE", "CANTIDAD EMPAQUE", false},
        {"PESO_PRODUCTO", "PESO PRODUCTO", true},
        {"VR_UNIDAD_EMPAQUE", "VR.UNIDAD EN EL EMPAQUE", true},
    };
    // The match is exact, case included. The titles go through fromUtf8 because one of them holds
    // a character outside ASCII.
    for (const Titulo& t : kTitulos)
        if (campo == QLatin1String(t.campo))
            return {QString::fromUtf8(t.titulo), t.derecha};
    return {};
}

std::vector<TFilaConfiguracion> LeerConfiguracionCaptura(qint32 cajero) {
    std::vector<TFilaConfiguracion> filas;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    // Declared after the transaction guard, so the shared query is closed before that guard ends,
    // also when a read throws.
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // The fields are read below by their position in this list, so the order of the columns must
    // not change alone.
    q.SetSQL(
        QStringLiteral(" Select Posicion,Nombre_Campo,Tamano,Visible From Configuracion Where Usuario = "
                       ":USUARIO Order By Posicion "));
    q.ParamByName(QStringLiteral("USUARIO")).SetInteger(cajero);
    q.ExecQuery();
    while (!q.Eof()) {
        TFilaConfiguracion f;
        f.Posicion = q.FieldAt(0).AsInteger();
        // Trimmed because DisenarGrillaCaptura compares the name exactly; trailing blanks would
        // make it miss VR_UNITARIO and SUBCODIGO.
        f.Campo = q.FieldAt(1).AsString().trimmed();
        f.Tamano = q.FieldAt(2).AsInteger();
        f.Visible = q.FieldAt(3).AsString().trimmed() == QLatin1String("S");
        filas.push_back(f);
        q.Next();
    }
    return filas;
}

TDisenoGrilla DisenarGrillaCaptura(const std::vector<TFilaConfiguracion>& filas) {
    TDisenoGrilla d;
    // A cashier without rows gets unit price and total after the two fixed columns, which puts the
    // price at index 2.
    if (filas.empty()) {
        d.Columnas = {{QStringLiteral("VR_UNITARIO"), 90}, {QStringLiteral("VR_TOTAL"), 100}};
        d.ColumnaPrecio = 2;
        d.ConPrecio = true;
        d.AnchoTotal = kAnchoMinimoCaptura;
        return d;
    }
    int total = 8;
    for (const TFilaConfiguracion& f : filas) {
        // Position 0 is the description and the other values below 2 the quantity. These two
        // columns are fixed: their width counts whatever Visible says, and they never enter
        // Columnas.
        if (f.Posicion < 2) {
            (f.Posicion == 0 ? d.AnchoDescripcion : d.AnchoCantidad) = f.Tamano;
            total += f.Tamano;
            continue;
        }
        if (!f.Visible)
            continue;
        const QString campo = f.Campo == QLatin1String("SUBCODIGO") ? QStringLiteral("NOMBRE_UNIDAD") : f.Campo;
        // The original name is tested, and before the push, so the size is the number of added
        // columns to its left. With one visible column ahead of it the price gets index 3.
        if (f.Campo == QLatin1String("VR_UNITARIO")) {
            // Its index in the grid, whatever hidden rows came before it.
            d.ColumnaPrecio = 2 + int(d.Columnas.size());
            d.ConPrecio = true;
        }
        d.Columnas.push_back({campo, f.Tamano});
        total += f.Tamano;
    }
    // Widths of 200, 80 and 90 add up to 8 + 370 = 378, below 608, so the description becomes 330
    // and the screen 608. The other columns keep their widths.
    if (total < kAnchoMinimoCaptura) {
        d.AnchoDescripcion = 330;
        total = kAnchoMinimoCaptura;
    }
    d.AnchoTotal = total;
    return d;
}
