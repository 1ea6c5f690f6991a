/*
 * Turns the layout chosen for each kind of receipt into in-memory data sets and fills them with
 * the texts to print. Layouts refer to numbered variables; a one-letter class says which numbers a
 * set accepts and which source field feeds each one. PrepararDatosImpresion must run first: it
 * reads the layout's variables, creates one text field per accepted variable and records the
 * variable and source pairs in a list per class. The fill functions then walk that list for the
 * current source row and write the fields the set has. Sets that are not active are skipped, and
 * the flags in FormatosPreparados gate the sale and return fills.
 */
#include "till/printing/DatosImpresionCaja.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "platform/ParTransaccion.h"
#include "printing/UntPsDMImpresion.h"
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

#include <cmath>
#include <cstring>
#include <map>

using namespace datos;

// Shared by the preparation and the fills: Venta lets the sale fills run and Devolucion the return
// fills. PrepararImpresionCaptura sets both and CerrarImpresionCaptura resets them.
TFormatosPreparados FormatosPreparados;

namespace {

// Both ends belong to the range, so a single variable is written as {65, 65}.
struct TRango {
    int Desde, Hasta;
};
using TRangos = std::vector<TRango>;

// The variable numbers of each class.
const TRangos& RangosClase(QChar clase) {
    // Classes that share a table accept the same variables, so changing this one changes both M
    // and F. The master tables used in PrepararImpresionCaptura have no number in common with the
    // line tables they are paired with, which is what lets one layout be split between two sets.
    static const TRangos kMF = {{7, 23},    {26, 44},   {65, 65},   {67, 67},   {69, 74},   {77, 81},   {90, 91},
                                {96, 96},   {98, 99},   {101, 107}, {111, 111}, {116, 116}, {118, 124}, {127, 130},
                                {132, 133}, {303, 303}, {432, 433}, {437, 438}, {440, 442}};
    static const TRangos kP = {{7, 23},  {26, 44}, {65, 65},   {67, 67},   {69, 74},   {77, 81},   {90, 91},
                               {96, 96}, {98, 99}, {101, 108}, {303, 303}, {432, 433}, {437, 438}, {440, 442}};
    static const TRangos kEZ = {{7, 23},  {26, 44},   {65, 65},   {67, 67},   {69, 74},
                                {77, 78}, {303, 303}, {432, 433}, {437, 438}, {440, 442}};
    static const TRangos kD = {{7, 23},    {26, 44},   {65, 65},   {67, 67},   {70, 74},   {77, 81},  {118, 118},
                               {120, 121}, {125, 126}, {312, 313}, {432, 433}, {438, 438}, {440, 442}};
    static const TRangos kB = {{7, 11}, {14, 15}, {17, 17}, {24, 24}, {68, 68}, {300, 301}};
    static const TRangos kR = {{7, 13}, {17, 17}, {112, 114}, {434, 436}};
    static const TRangos kTS = {{49, 64}, {66, 66}, {92, 92}, {97, 97}, {110, 110}, {115, 115}, {117, 117}, {131, 131}};
    static const TRangos kKQ = {{49, 64}, {66, 66}, {92, 92}, {97, 97}};
    static const TRangos kN = {{49, 64}, {66, 66}, {75, 76}};
    static const TRangos kLV = {{49, 64}, {66, 66}};
    static const TRangos kNinguna;
    switch (clase.unicode()) {
    case u'M':
    case u'F': return kMF;
    case u'P': return kP;
    case u'E':
    case u'Z': return kEZ;
    case u'D': return kD;
    case u'B': return kB;
    case u'R': return kR;
    case u'T':
    case u'S': return kTS;
    case u'K':
    case u'Q': return kKQ;
    case u'N': return kN;
    case u'L':
    case u'V': return kLV;
    default: return kNinguna;
    }
}

// Source fields and the classes they serve.
struct TFuente {
    int Variable;
    const char* Campo;
    const char* Clases;
};
constexpr const char* kTodas = "MFPDEZBR";
constexpr const char* kVentaYDevolucion = "MFPDEZ";
constexpr const char* kLineas = "TSKQNLV";

// The table is searched from the top and the first row matching both number and class wins.
// Variable 12 shows why the class matters: it reads Nombre_Turno for a sale or return but
// descripcion_turno for class R. A new row has effect only if RangosClase also accepts the number
// for that class.
const std::vector<TFuente>& Fuentes() {
    static const std::vector<TFuente> k = {
        {7, "Nombre_Almacen", kTodas},
        {8, "Nit_Almacen", kTodas},
        {9, "Ciudad_Almacen", kTodas},
        {10, "Telefono_Almacen", kTodas},
        {11, "Direccion_Almacen", kTodas},
        {12, "Nombre_Turno", kVentaYDevolucion},
        {12, "descripcion_turno", "R"},
        {13, "Nombre_Caja", "MFPDEZR"},
        {14, "Cliente", "MFPDEZB"},
        {15, "NombreCompleto", "MFPDEZB"},
        {16, "Numero_Factura", kVentaYDevolucion},
        {17, "Nombre_Cajero", kTodas},
        {18, "Nombre_Vendedor", kVentaYDevolucion},
        {21, "Caja", kVentaYDevolucion},
        {23, "Num_art_fac", kVentaYDevolucion},
        {26, "Numero_Espera", kVentaYDevolucion},
        {27, "Total_Bruto", kVentaYDevolucion},
        {28, "Total_Consumo", kVentaYDevolucion},
        {30, "Total_Descuento", kVentaYDevolucion},
        {31, "Total_Iva", kVentaYDevolucion},
        {34, "TotalCancelado", kVentaYDevolucion},
        {36, "Total_neto", kVentaYDevolucion},
        {37, "Total_Donacion", kVentaYDevolucion},
        {38, "Total_neto", kVentaYDevolucion},
        {40, "Total_vueltas", kVentaYDevolucion},
        {41, "Resolucion_factura", kVentaYDevolucion},
        {42, "Voviri_Actual", kVentaYDevolucion},
        {43, "Total_voviri", kVentaYDevolucion},
        {65, "descuento_bono", kVentaYDevolucion},
        {67, "totalaimpuestos", kVentaYDevolucion},
        {68, "numero_factura_devbono", "B"},
        {69, "cadena_modalidad_tarjeta", "MFPEZ"},
        {70, "observaciones_factura", kVentaYDevolucion},
        {71, "descuento_bono_diva", kVentaYDevolucion},
        {72, "mensajero", kVentaYDevolucion},
        {73, "dir_entrega", kVentaYDevolucion},
        {74, "saldo_bono", kVentaYDevolucion},
        {77, "Numero_Cotizacion", kVentaYDevolucion},
        {78, "Promocion_Web", kVentaYDevolucion},
        {79, "total_reteica", "MFPD"},
        {80, "total_reteiva", "MFPD"},
        {81, "total_retefuente", "MFPD"},
        {90, "vr_financiacion_total", "MFP"},
        {91, "vr_pago_total", "MFP"},
        {96, "duplicadoriginal", "MFP"},
        {98, "dto_total", "MFP"},
        {99, "dto_total_adicional", "MFP"},
        {101, "factura_credito", "MFP"},
        {102, "identidad_codeudor", "MFP"},
        {103, "nombre_codeudor", "MFP"},
        {104, "direccion_codeudor", "MFP"},
        {105, "telefono_codeudor", "MFP"},
        {106, "ciudad_codeudor", "MFP"},
        {107, "vr_cuota_inicial", "MFP"},
        {108, "numero_separacion", "P"},
        {111, "celular", "MF"},
        {112, "concepto_retiro", "R"},
        {113, "concepto_nit", "R"},
        {114, "concepto_nombre", "R"},
        {116, "total_peso", "MF"},
        {118, "valor_cufe", "MFD"},
        {119, "valor_qr", "MF"},
        {120, "codigo_qr", "MFD"},
        {121, "cude", "MFD"},
        {122, "fecha_timbrado", "MF"},
        {123, "forma_medio_pago", "MF"},
        {124, "fecha_vencimiento", "MF"},
        {125, "documento_referencia", "D"},
        {126, "fecha_timbrado_nt", "D"},
        {127, "code_responsibility", "MF"},
        {128, "tax_regime_contact", "MF"},
        {129, "email", "MF"},
        {130, "correo_contacto", "MF"},
        {132, "fecha_vencimiento_res", "MF"},
        {133, "fecha_expedicion_res", "MF"},
        {300, "Modalidad5", "B"},
        {301, "Modalidad5", "B"},
        {312, "Total_devuelto", "D"},
        {313, "Total_devuelto", "D"},
        {432, "direccion_cliente", kVentaYDevolucion},
        {433, "telefonos_cliente", kVentaYDevolucion},
        {434, "concepto", "R"},
        {435, "valor", "R"},
        {436, "usuario_retiro", "R"},
        {437, "cadena_modalidad", "MFPEZ"},
        {438, "total_cantidad", kVentaYDevolucion},
        {440, "campolibre1", kVentaYDevolucion},
        {441, "campolibre2", kVentaYDevolucion},
        {442, "ciudad_cliente", kVentaYDevolucion},
        // Lines.
        {49, "Consecutivo", kLineas},
        {50, "Codigo_Concepto", kLineas},
        {51, "Nombre_unidad", kLineas},
        {52, "Codigo_Barras", kLineas},
        {53, "Referencia", kLineas},
        {54, "Texto", kLineas},
        {55, "Cantidad", kLineas},
        {56, "Vr_unitario", kLineas},
        {57, "Vr_total", kLineas},
        {58, "Vr_base", kLineas},
        {59, "Vr_consumo", kLineas},
        {60, "Vr_iva", kLineas},
        {61, "Vr_descuento", kLineas},
        {62, "Tf_iva", kLineas},
        {63, "Tf_consumo", kLineas},
        {64, "Tf_descuento", kLineas},
        {66, "Vr_neto", kLineas},
        {92, "Serial", "TSKQ"},
        {97, "Dto_tran_adicional", "TSKQ"},
        {110, "Cantidadven_empaque", "TS"},
        {115, "Peso_producto", "TS"},
        {117, "Vr_unidad_empaque", "TS"},
        {131, "Tf_dto_tran_adicional", "TS"},
        {75, "Entregada", "N"},
        {76, "Nuevo_saldo", "N"},
    };
    return k;
}

// Keyed by class and not by data set, so preparing a second set of the same class rebuilds the
// list that both use. The function-local static is built on first use, which avoids depending on
// the initialisation order of globals.
std::map<char16_t, std::vector<TImpresion>>& Listas() {
    static std::map<char16_t, std::vector<TImpresion>> listas;
    return listas;
}

// A blank class is how a caller of PrepararDatosImpresion says that it wants no line set or no tax
// set.
bool Blanco(QChar clase) { return clase.isNull() || clase.isSpace(); }

const QString kConsecutivo = QStringLiteral("Consecutivo");
const QString kCodigoConcepto = QStringLiteral("Codigo_concepto");
const QString kSubcodigo = QStringLiteral("Subcodigo");
const QString kTotalVueltas = QStringLiteral("Total_vueltas");
const QString kTotalCancelado = QStringLiteral("TotalCancelado");

// These fields are not layout variables. Consecutivo is the key by which LlenarLinea finds the row
// of a line again, so a line set needs it even when the layout prints none of it.
void DefinirEnteros(TClientDataSet& ds) {
    ds.AddField(kConsecutivo, ftInteger);
    ds.AddField(kCodigoConcepto, ftInteger);
    ds.AddField(kSubcodigo, ftInteger);
}

// Creates a prepared set, with its primary index when it is a line set.
void CrearConjunto(TClientDataSet& ds, QChar clase) {
    // The index is added before the set is created and needs the Consecutivo field that
    // DefinirEnteros has already defined.
    if (EsClaseLinea(clase))
        ds.AddIndex(QStringLiteral("IdxConsecutivo"), kConsecutivo, ixPrimary);
    ds.CreateDataSet();
}

// The text size of variable v (40 without a row).
int TamanoVariable(fb::Query& q, int v) {
    q.ParamByName(QStringLiteral("Codigo")).SetInteger(v);
    q.ExecQuery();
    const int tam = q.Eof() ? 0 : q.FieldByName(QStringLiteral("TAM")).AsInteger();
    q.Close();
    return tam > 0 ? tam : 40;
}

// A variable of the layout into a set of class clase and its list.
void AgregarVariable(TClientDataSet& ds, QChar clase, int v, fb::Query& tamano, bool& conCampos) {
    // Variables of other classes are passed over silently, because the caller offers each layout
    // variable to both the master and the line set. With classes M and T, variable 36 stays in the
    // master and 57 in the lines.
    if (!EsVariableDeClase(clase, v))
        return;
    // The field is named after the decimal number of the variable. The fills rebuild the same name
    // from the list to find their target, so both sides must keep this form.
    const QString nombre = QString::number(v);
    if (ds.FindField(nombre))
        return;  // a layout that prints a variable twice has one field for it
    ds.AddField(nombre, ftString, TamanoVariable(tamano, v));
    conCampos = true;
    // A variable can be accepted and yet have no source. For class M, 19 lies in the range 7 to 23
    // but has no row in Fuentes: the set gets a field 19, the list gets no entry, and the fills
    // leave that field alone.
    const QString campo = CampoFuenteImpresion(clase, v);
    if (!campo.isEmpty())
        Listas()[clase.unicode()].push_back({qint16(v), campo});
}

// ---- Filling --------------------------------------------------------------------

enum class TModo { Venta, Devolucion };

// Writes the current row of fuente into the print row with the same Consecutivo, adding the row
// when there is none. Calling it again for a line therefore updates that line instead of
// duplicating it. It does not move fuente, so the caller must already stand on the right row.
void LlenarLinea(TClientDataSet& ds, QChar clase, const TDataSet& fuente, TModo modo) {
    if (!ds.Active())
        return;
    const TField& consecutivo = fuente.FieldByName(kConsecutivo);
    if (ds.Locate(kConsecutivo, {consecutivo.AsInteger()})) {
        ds.Edit();
    } else {
        ds.Append();
        ds.FieldByName(kConsecutivo).SetAsInteger(consecutivo.AsInteger());
        // The concept codes are copied for a sale only, and only when the row is new; a later
        // update of the same line leaves them as they were.
        if (modo == TModo::Venta) {
            ds.FieldByName(kCodigoConcepto).SetValue(fuente.FieldByName(QStringLiteral("Codigo_Concepto")).Value());
            ds.FieldByName(kSubcodigo).SetValue(fuente.FieldByName(QStringLiteral("Subcodigo")).Value());
        }
    }
    try {
        for (const TImpresion& e : ListaImpresion(clase)) {
            // As the masters: only the variables this set's layout prints.
            TField* destino = ds.FindField(QString::number(e.Variable));
            if (!destino)
                continue;
            // A return tolerates a source that lacks a listed field and leaves the target
            // untouched. A sale asks for the field by name and expects it to be there.
            if (modo == TModo::Devolucion) {
                const TField* f = fuente.FindField(e.Campo);
                if (f)
                    destino->SetAsString(f->AsString());
            } else {
                destino->SetAsString(fuente.FieldByName(e.Campo).AsString());
            }
        }
        ds.Post();
    } catch (...) {
        // Cancelling before the error goes on takes the set out of editing, so a half-filled row
        // is not left pending for the next fill.
        ds.Cancel();
        throw;
    }
}

// The change or the amount paid of a sale as an absolute plain number.
QString ImporteVenta(const TDataSet& fuente, const QString& campo) {
    const TField* f = &fuente.FieldByName(campo);
    if (campo.compare(kTotalVueltas, Qt::CaseInsensitive) == 0) {
        const TField* falta = fuente.FindField(QStringLiteral("FaltaPorCancelar"));
        if (falta && !falta->IsNull() && falta->AsFloat() < 0 && f->IsNull())
            f = falta;
    }
    return f->IsNull() ? QStringLiteral("0") : FloatToStr(std::fabs(f->AsFloat()));
}

// Picks out the two amounts that must print as 0 when null, where other fields print their own
// text. The comparison ignores case because the names come from the source table, whose spelling
// differs from these constants.
bool EsImporte(const QString& campo) {
    return campo.compare(kTotalVueltas, Qt::CaseInsensitive) == 0 ||
           campo.compare(kTotalCancelado, Qt::CaseInsensitive) == 0;
}

// Fills the one row of a master set. The two modes differ on a missing source field: a return
// skips it, while a sale raises an error naming the variable and the field, so a faulty source is
// noticed instead of printing a gap.
void LlenarMaestro(TClientDataSet& ds, QChar clase, const TDataSet& fuente, TModo modo) {
    if (!ds.Active())
        return;
    ds.Edit();
    try {
        for (const TImpresion& e : ListaImpresion(clase)) {
            // The class's list serves every set of the class (the return's
            // and the adjustment note's): a variable only the other layout
            // prints has no field here.
            TField* destino = ds.FindField(QString::number(e.Variable));
            if (!destino)
                continue;
            const TField* f = fuente.FindField(e.Campo);
            if (modo == TModo::Devolucion) {
                // In a return, a null amount becomes 0 but a present one keeps its sign; the
                // absolute value and the FaltaPorCancelar fallback belong to the sale path.
                if (f)
                    destino->SetAsString(EsImporte(e.Campo) && f->IsNull() ? QStringLiteral("0") : f->AsString());
                continue;
            }
            if (!f)
                throw plataforma::Error(
                    QStringLiteral("Error en la variable %1. No se encuentra el nombre del campo ").arg(e.Variable) +
                    e.Campo);
            destino->SetAsString(EsImporte(e.Campo) ? ImporteVenta(fuente, e.Campo) : f->AsString());
        }
        ds.Post();
    } catch (...) {
        ds.Cancel();
        throw;
    }
}

void LlenarImpuestosEn(TClientDataSet& ds, TDataSet& bases) {
    if (!ds.Active())
        return;
    // Emptied before the source is checked, so a closed source leaves no tax rows from an earlier
    // document.
    ds.EmptyDataSet();
    if (!bases.Active())
        return;
    // The loop moves the cursor of a set that belongs to the caller, so its position is noted here
    // and restored afterwards if the bookmark is still valid.
    const TBookmark marca = bases.GetBookmark();
    for (bases.First(); !bases.Eof(); bases.Next()) {
        const double base = bases.FieldByName(QStringLiteral("BASE")).AsFloat();
        const double valor = bases.FieldByName(QStringLiteral("VALOR")).AsFloat();
        // The values go in by position and must follow the field order of
        // DefinirCdsImpuestosImpresion: 45 total, 46 base, 47 rate, 48 tax. A base of 100 with a
        // tax of 19 at rate 19 gives 119, 100, 19, 19. The total is rounded from the unrounded
        // sum, not from the two rounded parts.
        ds.AppendRecord({RedondearA(-2, base + valor), RedondearA(-2, base),
                         RedondearA(-2, bases.FieldByName(QStringLiteral("TARIFA")).AsFloat()), RedondearA(-2, valor)});
    }
    if (bases.BookmarkValid(marca))
        bases.GotoBookmark(marca);
}

bool EsVenta(const QString& tipo) { return tipo == QLatin1String("S") && FormatosPreparados.Venta; }

// The single row of a voucher or withdrawal set, in editing.
void EditarFilaUnica(TClientDataSet& ds) {
    if (ds.IsEmpty())
        ds.Append();
    else {
        ds.First();
        ds.Edit();
    }
}

}  // namespace

bool EsVariableDeClase(QChar clase, int variable) {
    for (const TRango& r : RangosClase(clase))
        if (variable >= r.Desde && variable <= r.Hasta)
            return true;
    return false;
}

// Both tables must agree. Variable 79 gives total_reteica for class M, but nothing for E, whose
// range stops at 78. Variable 24 is in the range of class B but has no source, so it also gives an
// empty text. The range test comes first and also keeps a null class away from strchr, which would
// match the end of any string.
QString CampoFuenteImpresion(QChar clase, int variable) {
    if (!EsVariableDeClase(clase, variable))
        return {};
    const char c = char(clase.toLatin1());
    for (const TFuente& f : Fuentes())
        if (f.Variable == variable && std::strchr(f.Clases, c))
            return QString::fromLatin1(f.Campo);
    return {};
}

// The blank test has to come first: for a null class, strchr would look for the zero that ends
// kLineas and find it.
bool EsClaseLinea(QChar clase) { return !Blanco(clase) && std::strchr(kLineas, char(clase.toLatin1())); }

// A class that was never prepared gets an empty list here, so a fill over it writes no variables.
// The reference stays valid when other classes are added to the map, but preparing the same class
// again changes its contents.
const std::vector<TImpresion>& ListaImpresion(QChar clase) { return Listas()[clase.unicode()]; }

// These fields are fixed and do not depend on the layout. The index on 47 puts the tax rows in
// order of rate.
void DefinirCdsImpuestosImpresion(TClientDataSet& ds) {
    ds.ClearFields();
    for (const char* campo : {"45", "46", "47", "48"})
        ds.AddField(QString::fromLatin1(campo), ftFloat);
    ds.SetIndexFieldNames(QStringLiteral("47"));
}

// Builds the sets for one layout. Both preparado and formato are results: a layout with no
// variable for the master class comes back as not prepared and with its code blanked in the
// caller's own variable. A blank code returns at once, leaving the sets and lists as they were.
void PrepararDatosImpresion(bool& preparado, QString& formato, QChar claseMaestro, QChar claseLinea,
                            QChar claseImpuestos, TClientDataSet* maestro, TClientDataSet* linea,
                            TClientDataSet* impuestos) {
    preparado = false;
    if (formato.trimmed().isEmpty())
        return;
    if (!DMImpresion)
        throw plataforma::Error(QStringLiteral("El módulo de impresión no está creado."));
    preparado = true;
    TParTransaccion par(DMImpresion->TblFormas.Transaction());
    const bool conLinea = !Blanco(claseLinea) && linea;
    const bool conImpuestos = !Blanco(claseImpuestos) && impuestos;

    // Fields, indexes and the class list are dropped together, because a list entry left from
    // another layout would no longer match the fields built below.
    maestro->ClearFields();
    maestro->ClearIndexes();
    Listas()[claseMaestro.unicode()].clear();
    if (conLinea) {
        linea->ClearFields();
        linea->ClearIndexes();
        Listas()[claseLinea.unicode()].clear();
    }
    if (conImpuestos)
        impuestos->ClearFields();
    // The integer fields must be defined before the variables are read and before CrearConjunto,
    // whose index refers to Consecutivo. The class is checked because a set paired as lines may
    // carry a class that is not a line class.
    if (conLinea && EsClaseLinea(claseLinea))
        DefinirEnteros(*linea);
    if (EsClaseLinea(claseMaestro))
        DefinirEnteros(*maestro);

    auto filas = DMImpresion->Preparar(DMImpresion->IBQyFormas);
    auto tamano = DMImpresion->Preparar(DMImpresion->IBSqlVariable);
    // The layout code is held as text but looked up as an integer, hence the trimming and
    // conversion.
    filas->ParamByName(QStringLiteral("Codigo")).SetInteger(CadenaAEntero(formato.trimmed()));
    filas->ExecQuery();
    bool camposMaestro = false, camposLinea = false;
    for (; !filas->Eof(); filas->Next()) {
        if (filas->FieldAt(0).IsNull())
            continue;
        const int v = filas->FieldAt(0).AsInteger();
        AgregarVariable(*maestro, claseMaestro, v, *tamano, camposMaestro);
        if (conLinea)
            AgregarVariable(*linea, claseLinea, v, *tamano, camposLinea);
    }
    filas->Close();

    // The master alone decides whether the layout counts as prepared. Without fields it is not
    // created, while the line and tax sets still are.
    if (!camposMaestro) {
        formato.clear();
        preparado = false;
    } else {
        CrearConjunto(*maestro, claseMaestro);
    }
    if (conLinea)
        CrearConjunto(*linea, claseLinea);
    // The class letter for taxes is only tested for being blank; it selects no variables, since
    // the tax fields are the same for every layout.
    if (conImpuestos) {
        DefinirCdsImpuestosImpresion(*impuestos);
        impuestos->CreateDataSet();
    }
}

// ---- Lines ------------------------------------------------------------------------

void LlenarImpDetalle(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (tipo == QLatin1String("S")) {
        if (FormatosPreparados.Venta)
            LlenarLinea(dm.CdsImpDetalle, u'T', fuente, TModo::Venta);
    } else if (FormatosPreparados.Devolucion) {
        LlenarLinea(dm.CdsImpDetDev, u'V', fuente, TModo::Devolucion);
    }
}

void LlenarImpDetalleDist(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarLinea(dm.CdsImpDetalleDist, u'S', fuente, TModo::Venta);
}

void LlenarImpDetalleCen(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarLinea(dm.CdsImpDetalleCen, u'N', fuente, TModo::Venta);
}

void LlenarImpDetalleCot(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarLinea(dm.CdsImpDetalleCot, u'L', fuente, TModo::Venta);
}

void LlenarImpDetalleSep(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarLinea(dm.CdsImpDetalleSep, u'Q', fuente, TModo::Venta);
}

void LlenarImpDetalleBono(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarLinea(dm.CdsImpDetalleBono, u'K', fuente, TModo::Venta);
}

// Shares class V, and so its list, with the return lines of LlenarImpDetalle; only the target set
// differs.
void LlenarImpDetNae(TDMPrincipal& dm, const TDataSet& fuente) {
    if (FormatosPreparados.Devolucion)
        LlenarLinea(dm.CdsImpDetNae, u'V', fuente, TModo::Devolucion);
}

void LlenarImpDetalleRecuperado(TDMPrincipal& dm, TClientDataSet& lineas) {
    TClientDataSet& impresas = dm.CdsImpDetalle;
    if (!FormatosPreparados.Venta || !impresas.Active() || lineas.IsEmpty())
        return;
    const TBookmark marca = lineas.GetBookmark();
    lineas.DisableControls();
    // The guard runs on every way out, errors included. It returns the cursor to its place before
    // enabling the controls, so the screen does not follow the walk through the lines.
    auto restaurar = qScopeGuard([&] {
        if (lineas.BookmarkValid(marca))
            lineas.GotoBookmark(marca);
        lineas.EnableControls();
    });
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        LlenarImpDetalle(dm, lineas, QStringLiteral("S"));
    // The loop ends past the last row, so the cursor is put back on it before its Consecutivo is
    // read.
    lineas.Last();
    if (impresas.Locate(kConsecutivo, {lineas.FieldByName(kConsecutivo).AsInteger()}))
        impresas.Delete();
}

// ---- Masters ------------------------------------------------------------------------

void LlenarImpMayor(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (tipo == QLatin1String("S")) {
        if (FormatosPreparados.Venta)
            LlenarMaestro(dm.CdsImpMayor, u'M', fuente, TModo::Venta);
    } else if (tipo == QLatin1String("D") && FormatosPreparados.Devolucion) {
        LlenarMaestro(dm.CdsImpMayDev, u'D', fuente, TModo::Devolucion);
    }
}

void LlenarImpMayorDist(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarMaestro(dm.CdsImpMayorDist, u'F', fuente, TModo::Venta);
}

void LlenarImpMayorCen(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarMaestro(dm.CdsImpMayorCen, u'E', fuente, TModo::Venta);
}

void LlenarImpMayorCot(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarMaestro(dm.CdsImpMayorCot, u'Z', fuente, TModo::Venta);
}

void LlenarImpMayorSep(TDMPrincipal& dm, const TDataSet& fuente, const QString& tipo) {
    if (EsVenta(tipo))
        LlenarMaestro(dm.CdsImpMayorSep, u'P', fuente, TModo::Venta);
}

// Takes no type, since the caller has already chosen the adjustment note; it uses class D like the
// return master but writes to its own set.
void LlenarImpMayNae(TDMPrincipal& dm, const TDataSet& fuente) {
    if (FormatosPreparados.Devolucion)
        LlenarMaestro(dm.CdsImpMayNae, u'D', fuente, TModo::Devolucion);
}

// ---- Taxes ------------------------------------------------------------------------

void LlenarImpImpuestos(TDMPrincipal& dm, TDataSet& bases) { LlenarImpuestosEn(dm.CdsImpImpuestos, bases); }
void LlenarImpImpuestosDist(TDMPrincipal& dm, TDataSet& bases) { LlenarImpuestosEn(dm.CdsImpImpuestosDist, bases); }
void LlenarImpImpuestosCot(TDMPrincipal& dm, TDataSet& bases) { LlenarImpuestosEn(dm.CdsImpImpuestosCot, bases); }
void LlenarImpImpuestosSep(TDMPrincipal& dm, TDataSet& bases) { LlenarImpuestosEn(dm.CdsImpImpuestosSep, bases); }

// ---- Voucher and withdrawal -----------------------------------------------------------

void LlenarImpBono(TDMPrincipal& dm, const TDataSet& bono) {
    TClientDataSet& ds = dm.CdsImpBono;
    if (!ds.Active())
        return;
    EditarFilaUnica(ds);
    try {
        for (const TImpresion& e : ListaImpresion(u'B')) {
            const TField& f = bono.FieldByName(e.Campo);
            TField& destino = ds.FieldByName(QString::number(e.Variable));
            // Both variables read Modalidad5 and print it without its sign, so -15000 comes out as
            // 15000. The arithmetic stays in Moneda and avoids going through a floating-point
            // number.
            if (e.Variable == 300 || e.Variable == 301) {
                const Moneda valor = f.AsCurrency();
                destino.SetAsString((valor < Moneda() ? Moneda() - valor : valor).ATexto());
            } else {
                destino.SetAsString(f.AsString());
            }
        }
        ds.Post();
    } catch (...) {
        ds.Cancel();
        throw;
    }
}

// Walks the fields of the set instead of the class list, because the texts come from three places:
// the master row, the sale data and the amount passed in. A field missing from the master gives an
// empty text.
void LlenarImpRetiro(TDMPrincipal& dm, const TDatosVenta& venta, const TDataSet& maestro, const Moneda& valorRetiro) {
    TClientDataSet& ds = dm.CdsImpRetiroMaestro;
    if (!ds.Active())
        return;
    auto deMaestro = [&](const char* campo) {
        const TField* f = maestro.FindField(QString::fromLatin1(campo));
        return f ? f->AsString() : QString();
    };
    EditarFilaUnica(ds);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField& f = ds.Fields(i);
        bool esNumero = false;
        const int v = f.FieldName().toInt(&esNumero);
        // Fields whose name is not a number are not layout variables and keep their value.
        if (!esNumero)
            continue;
        QString texto;
        switch (v) {
        case 7: texto = deMaestro("NOMBRE_ALMACEN"); break;
        case 8: texto = deMaestro("NIT_ALMACEN"); break;
        case 9: texto = deMaestro("CIUDAD_ALMACEN"); break;
        case 10: texto = deMaestro("TELEFONO_ALMACEN"); break;
        case 11: texto = deMaestro("DIRECCION_ALMACEN"); break;
        case 12: texto = deMaestro("NOMBRE_TURNO"); break;
        case 13: texto = deMaestro("NOMBRE_CAJA"); break;
        case 17: texto = deMaestro("NOMBRE_CAJERO"); break;
        // The concept fields are deliberately written as empty text; without these cases they
        // would fall into the default and print kSinAsignar.
        case 112:
        case 113:
        case 114: break;
        case 434: texto = venta.TextoRetiro; break;
        case 435: texto = valorRetiro.ATexto(); break;
        case 436: texto = venta.AdministradorRetiro; break;
        // The cases above cover all the variables class R accepts, so this is reached only if the
        // set has a field outside that class.
        default: texto = kSinAsignar; break;
        }
        f.SetAsString(texto);
    }
    ds.Post();
}

// ---- The capture screen -----------------------------------------------------------

void PrepararImpresionCaptura(TAlmacen& a) {
    TDMPrincipal& dm = *DMPrincipal;
    if (!DMImpresion)
        throw plataforma::Error(QStringLiteral("El módulo de impresión no está creado."));
    DMImpresion->EnlazarTablas(dm.IBDtbEstacion, dm.IBTranEstacion);
    bool preparado = false;
    PrepararDatosImpresion(preparado, a.FormatoImpresionD, u'F', u'S', u'I', &dm.CdsImpMayorDist, &dm.CdsImpDetalleDist,
                           &dm.CdsImpImpuestosDist);
    FormatosPreparados.Venta = preparado;
    PrepararDatosImpresion(preparado, a.FormatoControl, u'E', u'N', u'I', &dm.CdsImpMayorCen, &dm.CdsImpDetalleCen,
                           &dm.CdsImpImpuestosCen);
    FormatosPreparados.Venta = preparado;
    PrepararDatosImpresion(preparado, a.FormatoSeparacion, u'P', u'Q', u'I', &dm.CdsImpMayorSep, &dm.CdsImpDetalleSep,
                           &dm.CdsImpImpuestosSep);
    FormatosPreparados.Venta = preparado;
    PrepararDatosImpresion(preparado, a.FormatoCotizacion, u'Z', u'L', u'I', &dm.CdsImpMayorCot, &dm.CdsImpDetalleCot,
                           &dm.CdsImpImpuestosCot);
    FormatosPreparados.Venta = preparado;
    PrepararDatosImpresion(preparado, a.FormatoImpresion, u'M', u'T', u'I', &dm.CdsImpMayor, &dm.CdsImpDetalle,
                           &dm.CdsImpImpuestos);
    // Each sale layout overwrites the same flag, so after this function Venta holds the result for
    // FormatoImpresion, the last one prepared. Moving these calls changes which layout governs the
    // sale fills.
    FormatosPreparados.Venta = preparado;
    PrepararDatosImpresion(preparado, a.FormatoDevolucion, u'D', u'V', u'I', &dm.CdsImpMayDev, &dm.CdsImpDetDev,
                           &dm.CdsImpImpDev);
    FormatosPreparados.Devolucion = preparado;
    PrepararDatosImpresion(preparado, a.FormatoNotaCredito, u'D', u'V', u'I', &dm.CdsImpMayNae, &dm.CdsImpDetNae,
                           &dm.CdsImpImpNae);
    // Replaces the result of FormatoDevolucion in the same way, so the credit note layout has the
    // last word on Devolucion.
    FormatosPreparados.Devolucion = preparado;
}

// Can be called when either module no longer exists, as each is checked on its own.
void CerrarImpresionCaptura() {
    if (DMImpresion)
        DMImpresion->CerrarTablas();
    if (!DMPrincipal)
        return;
    TDMPrincipal& dm = *DMPrincipal;
    for (TClientDataSet* ds :
         {&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpMayorDist, &dm.CdsImpDetalleDist, &dm.CdsImpMayDev,
          &dm.CdsImpDetDev, &dm.CdsImpMayNae, &dm.CdsImpDetNae, &dm.CdsImpMayorCot, &dm.CdsImpDetalleCot,
          &dm.CdsImpMayorSep, &dm.CdsImpDetalleSep, &dm.CdsImpMayorCen, &dm.CdsImpDetalleCen, &dm.CdsImpBono,
          &dm.CdsImpDetalleBono, &dm.CdsImpRetiroMaestro, &dm.CdsImpRetiroDetalle})
        ds->Close();
    // With both flags down, fills that arrive after closing and depend on them return without
    // touching the sets.
    FormatosPreparados = TFormatosPreparados{};
}
