#include "till/capture/CalculoLinea.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "till/core/Redondeo.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QScopeGuard>

#include <vector>

using namespace datos;

namespace {

const QString kCdsDetalle = QStringLiteral("CdsDetalle");
const QString kCdsKit = QStringLiteral("CdsKit");
const QString kVrReteFuente = QStringLiteral("VR_RETEFUENTE");
const QString kVrReteIca = QStringLiteral("VR_RETEICA");

// Kinds of IMPO_RETENCIONES rows (IMP_TIPOIMP).
constexpr int kRetefuente = 1;
constexpr int kReteiva = 2;
constexpr int kReteica = 3;

double R2(double valor) { return RedondearA(-2, valor); }

// A number of a query row: scaled columns come as exact Moneda.
double Numero(const QVariant& v) {
    if (v.userType() == qMetaTypeId<Moneda>())
        return v.value<Moneda>().ADouble();
    return v.toDouble();
}

// Fields are read with the ...SiExiste readers (common/DataSet.h): the
// component set lacks some of the line's fields, which then read as empty.

QVariant ValorCampo(const TDataSet& ds, const char* campo) { return ds.FieldByName(campo).Value(); }

void FijarEntero(TDataSet& ds, const char* campo, qint64 valor) { ds.FieldByName(campo).SetAsInteger(valor); }
void FijarTexto(TDataSet& ds, const char* campo, const QString& valor) { ds.FieldByName(campo).SetAsString(valor); }
// Only where the set has the field.
void FijarSiExiste(TDataSet& ds, const char* campo, double valor) {
    if (TField* f = ds.FindField(campo))
        f->SetAsFloat(valor);
}

bool EsKit(const TDataSet& ds) { return ds.Name == kCdsKit; }

// The taxable base before the transaction discounts: the total less the
// line discount less the consumption by value, with the included taxes
// divided out.
double BaseSinDescuentosTransaccion(double total, double descuento, double consumoValor, double tarifaIva,
                                    double tarifaConsumo, QChar claseConsumo, bool consumoIncluido, bool ivaIncluido) {
    if (consumoIncluido) {
        const double r = ivaIncluido ? tarifaIva : 0.0;
        if (claseConsumo == u'V')
            return (total - descuento - consumoValor) / (1 + r / 100);
        return (total - descuento) / (1 + r / 100 + tarifaConsumo / 100);
    }
    if (ivaIncluido)
        return (total - descuento) / (1 + tarifaIva / 100);
    return total - descuento;
}

// The row of the line (CODIGO, SUBCODIGO, CONSECUTIVO) in a withholding or
// exemption set.
bool BuscarFilaLinea(TClientDataSet& conjunto, const TDataSet& linea) {
    if (conjunto.IsEmpty())
        return false;
    return conjunto.Locate(
        QStringLiteral("CODIGO;SUBCODIGO;CONSECUTIVO"),
        {ValorCampo(linea, "CODIGO_CONCEPTO"), ValorCampo(linea, "SUBCODIGO"), ValorCampo(linea, "CONSECUTIVO")});
}

// What IMPO_RETENCIONES or IMPO_RETENCIONES_SERVICIOS give for one kind of
// withholding.
struct Retencion {
    bool existe = false;
    double tarifa = 0;
    qint32 clase = 0;
    double base = 0;
};

// The withholdings of a product classification (clase 1) or a service
// (clase 2); none for any other class.
void LeerRetenciones(int clase, qint32 codigo, const QString& clasificacion, Retencion (&r)[4]) {
    for (Retencion& x : r)
        x = {};
    if (clase != 1 && clase != 2)
        return;
    fb::Query& q = DMPrincipal->QryRetenciones;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    if (clase == 2) {
        q.SetSQL(QStringLiteral("SELECT * FROM IMPO_RETENCIONES_SERVICIOS(:CODIGO)"));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    } else {
        q.SetSQL(QStringLiteral("SELECT * FROM IMPO_RETENCIONES(:CODIGO)"));
        q.ParamByName(QStringLiteral("CODIGO")).SetString(clasificacion);
    }
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int tipo = q.FieldByName(QStringLiteral("IMP_TIPOIMP")).AsInteger();
        if (tipo < 1 || tipo > 3 || r[tipo].existe)
            continue;
        r[tipo].existe = true;
        r[tipo].tarifa = q.FieldByName(QStringLiteral("IMP_TARIFA")).AsDouble();
        r[tipo].clase = q.FieldByName(QStringLiteral("IMP_CLASE")).AsInteger();
        r[tipo].base = q.FieldByName(QStringLiteral("IMP_BASE")).AsDouble();
    }
}

// The minimum base of the line's withholding of that kind, for a row that
// line entry did not create (a line loaded from a stored document).
double BaseRetencionLinea(const TDataSet& linea, int tipo) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    Retencion r[4];
    LeerRetenciones(EnteroSiExiste(linea, "CLASE"), EnteroSiExiste(linea, "CODIGO_CONCEPTO"),
                    TextoSiExiste(linea, "CLASIFICACION"), r);
    return r[tipo].base;
}

// The line's row of one withholding set gets the value and the
// line's total; a line marked for the withholding gets its row when line
// entry left none, or the withholding would be lost for the document.
void ActualizarFilaRetencion(TClientDataSet& conjunto, const QString& campo, const TDataSet& linea, int tipo,
                             double valor, const char* campoTipo, const char* campoTarifa) {
    if (BuscarFilaLinea(conjunto, linea)) {
        conjunto.Edit();
        FijarReal(conjunto, campo, valor);
        FijarReal(conjunto, "VR_TOTAL", RealSiExiste(linea, "VR_TOTAL"));
        conjunto.Post();
        return;
    }
    const double tarifa = RealSiExiste(linea, campoTarifa);
    if (!conjunto.Active() || EnteroSiExiste(linea, campoTipo) != 1 || tarifa == 0)
        return;
    AgregarFilaRetencion(conjunto, campo, linea, tarifa, BaseRetencionLinea(linea, tipo), valor);
}

// The VAT exemption of a line on a day without VAT; iva is the
// VAT the line would bear.
void ExencionIva(TClientDataSet& linea, TClientDataSet& exencion, double base, double iva, double limite) {
    if (base > limite) {
        // A line above the cap is taxed; one that was exempt before loses
        // its exemption marks, which the e-invoice reports as exempt VAT.
        FijarReal(linea, "VR_IVA", iva);
        FijarReal(linea, "VALOR_IVA_EXENCION", 0);
        FijarReal(linea, "TARIFA_IVA_EXENCION", 0);
        FijarEntero(linea, "EXENCION_IVA", 0);
        return;
    }
    const double q = RealSiExiste(linea, "CANTIDAD");
    const bool noDevuelto = TextoSiExiste(linea, "DEVUELTO") == QLatin1String("N");
    bool nueva = false;
    if (BuscarFilaLinea(exencion, linea)) {
        exencion.Edit();
        FijarReal(exencion, "CANTIDAD", q);
        exencion.Post();
    } else if (noDevuelto) {
        exencion.Append();
        exencion.FieldByName(QStringLiteral("CODIGO")).SetValue(ValorCampo(linea, "CODIGO_CONCEPTO"));
        exencion.FieldByName(QStringLiteral("SUBCODIGO")).SetValue(ValorCampo(linea, "SUBCODIGO"));
        FijarReal(exencion, "CANTIDAD", q);
        exencion.FieldByName(QStringLiteral("CONSECUTIVO")).SetValue(ValorCampo(linea, "CONSECUTIVO"));
        FijarTexto(exencion, "CLASIFICACION", TextoSiExiste(linea, "CLASIFICACION"));
        FijarReal(exencion, "CANTIDAD_EXENCION", q);
        FijarReal(exencion, "VR_BASE_EXENCION", base);
        exencion.Post();
        nueva = true;
    }
    QString clasificacion = TextoSiExiste(linea, "CLASIFICACION");
    clasificacion.replace(u'\'', QStringLiteral("''"));
    exencion.SetFilter(QStringLiteral("CLASIFICACION = '%1'").arg(clasificacion));
    exencion.SetFiltered(true);
    auto quitarFiltro = qScopeGuard([&exencion] {
        exencion.SetFilter(QString());
        exencion.SetFiltered(false);
    });
    const bool hayFila = BuscarFilaLinea(exencion, linea);
    if (!hayFila || (!nueva && RealSiExiste(exencion, "CANTIDAD_EXENCION") == q) || !noDevuelto)
        return;
    if (exencion.AggregateByName(QStringLiteral("CANTIDAD_TOTAL")).AsFloat() <= 3) {
        FijarReal(linea, "VR_IVA", 0);
        FijarReal(linea, "VALOR_IVA_EXENCION", iva);
        FijarReal(linea, "TARIFA_IVA_EXENCION", RealSiExiste(linea, "TF_IVA"));
        FijarEntero(linea, "EXENCION_IVA", 1);
        exencion.Edit();
        FijarReal(exencion, "CANTIDAD_EXENCION", RealSiExiste(exencion, "CANTIDAD"));
        exencion.Post();
    } else {
        FijarReal(linea, "VR_IVA", iva);
        FijarReal(linea, "VALOR_IVA_EXENCION", 0);
        FijarReal(linea, "TARIFA_IVA_EXENCION", 0);
        FijarEntero(linea, "EXENCION_IVA", 0);
    }
}

// ---- Kits ---------------------------------------------------------------------

// A template row of the kit with what the component's computation needs
// across the two passes.
struct Componente {
    TBookmark fila = 0;
    bool ivaIncluido = false;
    bool consumoIncluido = false;
    double baseSinDescuentos = 0;  // before the transaction discounts
    double neto = 0;               // VR_TOTAL - VR_DESCUENTO
    Retencion retenciones[4];
};

// One KIT_PLANTILLA row as the query gives it.
struct FilaPlantilla {
    qint32 codigo = 0;
    qint32 subcodigo = 0;
    QVariant claseValor;
    int clase = 0;
    double cantidad = 0;
    double valor = 0;
};

// What every component takes from the kit line, read before the line's sums
// are started again.
struct DatosKit {
    qint32 consecutivo = 0;
    double cantidad = 0;
    double totalAnterior = 0;
    QString claseDescuento;
    double tfDescuento = 0;
    double vrDescuento = 0;
    double porcIncremento = 0;
    bool calcular[4] = {};  // by kind of withholding: the document computes it
};

// Empties the kit line's row of a withholding set that holds a withholding.
void VaciarFilaKit(TClientDataSet& conjunto, const QString& campo, const TDataSet& k) {
    if (!BuscarFilaLinea(conjunto, k) || RealSiExiste(conjunto, campo) <= 0 || RealSiExiste(conjunto, "VR_TOTAL") <= 0)
        return;
    conjunto.Edit();
    FijarReal(conjunto, campo, 0);
    FijarReal(conjunto, "VR_TOTAL", 0);
    conjunto.Post();
}

// Adds a component's withholding to the kit line's row, creating the row
// (with the component's rate and minimum base) when line entry left none.
void SumarFilaKit(TClientDataSet& conjunto, const QString& campo, const TDataSet& k, const TDataSet& c,
                  const Retencion& retencion, const char* campoTipo, const char* campoTarifa) {
    const double valor = RealSiExiste(c, campo);
    if (BuscarFilaLinea(conjunto, k)) {
        conjunto.Edit();
        FijarReal(conjunto, campo, RealSiExiste(conjunto, campo) + valor);
        FijarReal(conjunto, "VR_TOTAL", RealSiExiste(conjunto, "VR_TOTAL") + RealSiExiste(c, "VR_TOTAL"));
        conjunto.Post();
        return;
    }
    if (!conjunto.Active() || EnteroSiExiste(c, campoTipo) != 1 || RealSiExiste(c, campoTarifa) == 0)
        return;
    // Its total is the kit line's as summed so far, this component included.
    AgregarFilaRetencion(conjunto, campo, k, RealSiExiste(c, campoTarifa), retencion.base, valor);
}

// Takes what the components need from the kit line, empties its rows of the
// withholding sets and starts its sums from 0: the withholdings and the CREE
// are summed from the components like the other values.
DatosKit IniciarKit(TClientDataSet& k, TDataSet& maestro, TClientDataSet& reteFuente, TClientDataSet& reteIca) {
    if (k.FieldByName(QStringLiteral("CONSECUTIVO")).IsNull())
        FijarEntero(k, "CONSECUTIVO", 1);
    VaciarFilaKit(reteFuente, kVrReteFuente, k);
    VaciarFilaKit(reteIca, kVrReteIca, k);

    DatosKit d;
    d.cantidad = RealSiExiste(k, "CANTIDAD");
    d.totalAnterior = RealSiExiste(k, "VR_TOTAL");
    for (const char* campo : {"VR_IVA", "VR_CONSUMO", "VR_BASE", "TF_IVA", "TF_CONSUMO", "VR_TOTAL", "VR_BRUTO",
                              "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE", "VALOR_CREE"})
        FijarSiExiste(k, campo, 0);
    d.consecutivo = EnteroSiExiste(k, "CONSECUTIVO");
    d.claseDescuento = TextoSiExiste(k, "CLASE_DESCUENTO");
    d.tfDescuento = RealSiExiste(k, "TF_DESCUENTO");
    d.vrDescuento = RealSiExiste(k, "VR_DESCUENTO");
    d.porcIncremento = RealSiExiste(k, "PORCINCREMENTO");
    const auto calcula = [&maestro](const char* campo) {
        return maestro.FieldByName(campo).AsString() == QLatin1String("S");
    };
    d.calcular[kRetefuente] = calcula("CAL_RETEFUENTE");
    d.calcular[kReteiva] = calcula("CAL_RETEIVA");
    d.calcular[kReteica] = calcula("CAL_RETEICA");
    return d;
}

// The kit's KIT_PLANTILLA rows in the template's order.
std::vector<FilaPlantilla> LeerPlantillaKit(const TDataSet& k) {
    fb::Query& plantilla = DMPrincipal->IBQyKit;
    auto cerrar = qScopeGuard([&plantilla] { plantilla.Close(); });
    plantilla.ParamByName(QStringLiteral("Codigo_Kit")) = ValorCampo(k, "CODIGO_CONCEPTO");
    plantilla.ParamByName(QStringLiteral("Subcodigo_Kit")) = ValorCampo(k, "SUBCODIGO");
    plantilla.ExecQuery();
    std::vector<FilaPlantilla> filas;
    for (const QVariantList& f : plantilla.Filas()) {
        FilaPlantilla p;
        p.codigo = f.at(0).toInt();
        p.subcodigo = f.at(1).toInt();
        p.claseValor = f.at(2);
        p.clase = f.at(2).isNull() ? 0 : f.at(2).toInt();
        p.cantidad = Numero(f.at(3));
        p.valor = Numero(f.at(4));
        filas.push_back(std::move(p));
    }
    return filas;
}

// The component's row of the kit set (made on the kit's first computation,
// reused after) in edit state, with its quantity, unit value and total and
// its taxes and discount started from 0.
void PrepararFilaComponente(TClientDataSet& kit, const DatosKit& d, const FilaPlantilla& f, qint32 numero) {
    if (kit.Locate(QStringLiteral("CONSECUTIVO_M;CONSECUTIVO_KIT"), {d.consecutivo, numero})) {
        kit.Edit();
    } else {
        kit.Append();
        FijarEntero(kit, "CONSECUTIVO_M", d.consecutivo);
        FijarEntero(kit, "CONSECUTIVO_KIT", numero);
        FijarEntero(kit, "CODIGO_CONCEPTO", f.codigo);
        FijarEntero(kit, "SUBCODIGO", f.subcodigo);
        kit.FieldByName(QStringLiteral("CLASE")).SetValue(f.claseValor);
    }
    FijarReal(kit, "CANTIDAD", f.cantidad * d.cantidad);
    FijarReal(kit, "VR_UNITARIO", f.valor);
    FijarReal(kit, "VR_TOTAL", R2(d.porcIncremento * f.valor * f.cantidad * d.cantidad));
    for (const char* campo : {"TF_IVA", "VR_IVA", "TF_CONSUMO", "VR_CONSUMO", "TF_DESCUENTO", "VR_DESCUENTO"})
        FijarReal(kit, campo, 0);
    FijarTexto(kit, "CLASE_CONSUMO", QStringLiteral("N"));
}

// The component's VAT and consumption tax as its product, or its service
// for CLASE 2, holds them, and whether they are included in its price;
// returns the product's classification (empty for a service or a missing
// product).
QString LeerImpuestosComponente(TClientDataSet& kit, const FilaPlantilla& f, Componente& c) {
    fb::Query& consulta = DMPrincipal->IBSql;
    auto cerrarConsulta = qScopeGuard([&consulta] { consulta.Close(); });
    if (f.clase == 2) {
        consulta.SetSQL(QStringLiteral("Select Iva_Incluido,Tarifa_Iva From Servicio Where Codigo = :Codigo "));
    } else {
        consulta.SetSQL(
            QStringLiteral("Select Iva_Incluido,Consumo_incluido,Tarifa_Iva,Clase_Consumo,Valor_Consumo, "
                           "Clasificacion From "
                           "Producto  Where Codigo = :Codigo And Subcodigo = :Subcodigo "));
        if (f.clase == 1)
            consulta.ParamByName(QStringLiteral("Subcodigo")).SetInteger(f.subcodigo);
    }
    consulta.ParamByName(QStringLiteral("Codigo")).SetInteger(f.codigo);
    consulta.ExecQuery();
    if (consulta.Eof())
        return {};
    FijarReal(kit, "TF_IVA", consulta.FieldByName(QStringLiteral("TARIFA_IVA")).AsDouble());
    c.ivaIncluido = consulta.FieldByName(QStringLiteral("IVA_INCLUIDO")).AsString() == QLatin1String("S");
    if (f.clase == 1) {
        c.consumoIncluido = consulta.FieldByName(QStringLiteral("CONSUMO_INCLUIDO")).AsString() == QLatin1String("S");
        const QChar claseConsumo = PrimerCaracter(consulta.FieldByName(QStringLiteral("CLASE_CONSUMO")).AsString());
        const double valorConsumo = consulta.FieldByName(QStringLiteral("VALOR_CONSUMO")).AsDouble();
        if (claseConsumo == u'P') {
            FijarTexto(kit, "CLASE_CONSUMO", QStringLiteral("P"));
            FijarReal(kit, "TF_CONSUMO", valorConsumo);
        } else if (claseConsumo == u'V') {
            FijarTexto(kit, "CLASE_CONSUMO", QStringLiteral("V"));
            FijarReal(kit, "VR_CONSUMO_UND", valorConsumo);
        }
    }
    if (f.clase == 2)
        return {};
    return consulta.FieldByName(QStringLiteral("CLASIFICACION")).AsString();
}

// The component's withholding rates and kinds: a withholding its
// classification or service has and the document computes, else none.
void FijarRetencionesComponente(TClientDataSet& kit, const FilaPlantilla& f, const QString& clasificacion,
                                const DatosKit& d, bool conRetenciones, Componente& c) {
    for (const char* campo : {"TF_RETEICA", "VR_RETEICA", "TF_RETEIVA", "VR_RETEIVA", "TF_RETEFUENTE", "VR_RETEFUENTE"})
        FijarReal(kit, campo, 0);
    if (conRetenciones)
        LeerRetenciones(f.clase, f.codigo, clasificacion, c.retenciones);
    static const char* const kTarifas[4] = {nullptr, "TF_RETEFUENTE", "TF_RETEIVA", "TF_RETEICA"};
    static const char* const kTipos[4] = {nullptr, "TIPO_RETEFUENTE", "TIPO_RETEIVA", "TIPO_RETEICA"};
    for (int tipo : {kReteica, kReteiva, kRetefuente}) {
        const Retencion& r = c.retenciones[tipo];
        const bool aplica = conRetenciones && r.existe && d.calcular[tipo];
        FijarReal(kit, kTarifas[tipo], aplica ? r.tarifa : 0);
        FijarEntero(kit, kTipos[tipo], aplica ? r.clase : 2);
    }
}

// The component's share of the kit line's discount (its rate, or the
// discount's part of the kit's previous total) and, from it, its net and its
// base before the transaction discounts.
void DescuentoLineaComponente(TClientDataSet& kit, const DatosKit& d, Componente& c) {
    const double totalC = RealSiExiste(kit, "VR_TOTAL");
    if (d.claseDescuento == QLatin1String("P")) {
        FijarReal(kit, "TF_DESCUENTO", d.tfDescuento);
        FijarReal(kit, "VR_DESCUENTO", R2(totalC * d.tfDescuento / 100));
    } else if (d.claseDescuento != QLatin1String("N")) {
        FijarReal(kit, "TF_DESCUENTO", 0);
        const double p = d.totalAnterior != 0 ? d.vrDescuento * 100 / d.totalAnterior : 0.0;
        FijarReal(kit, "VR_DESCUENTO", R2(totalC * p / 100));
    }
    const double descuentoC = RealSiExiste(kit, "VR_DESCUENTO");
    c.neto = totalC - descuentoC;
    c.baseSinDescuentos = BaseSinDescuentosTransaccion(
        totalC, descuentoC, R2(RealSiExiste(kit, "VR_CONSUMO_UND") * RealSiExiste(kit, "CANTIDAD")),
        RealSiExiste(kit, "TF_IVA"), RealSiExiste(kit, "TF_CONSUMO"),
        PrimerCaracter(TextoSiExiste(kit, "CLASE_CONSUMO")), c.consumoIncluido, c.ivaIncluido);
}

// The first pass: every component's row with its quantity, total, rates and
// line-discount share, posted.
std::vector<Componente> PrepararComponentes(TClientDataSet& k, TClientDataSet& kit, const DatosKit& d,
                                            bool conRetenciones) {
    std::vector<Componente> componentes;
    qint32 numero = 0;
    for (const FilaPlantilla& f : LeerPlantillaKit(k)) {
        PrepararFilaComponente(kit, d, f, ++numero);
        Componente c;
        const QString clasificacion = LeerImpuestosComponente(kit, f, c);
        FijarRetencionesComponente(kit, f, clasificacion, d, conRetenciones, c);
        FijarReal(kit, "VALOR_CREE", 0);
        FijarReal(kit, "PORCREE", RealSiExiste(k, "PORCREE"));
        DescuentoLineaComponente(kit, d, c);
        kit.Post();
        c.fila = kit.GetBookmark();
        componentes.push_back(c);
    }
    return componentes;
}

// The transaction discounts of the kit line as the components share them:
// by each component's part of the kit as the first pass left it (its base,
// or its total with taxes), so a kit shares them from its first computation.
struct RepartoDescuentos {
    QChar modo;
    double adicional = 0;
    double tfAdicional = 0;
    double total = 0;
    double sumaBases = 0;
    double sumaNetos = 0;
};

RepartoDescuentos IniciarReparto(const TDataSet& k, const std::vector<Componente>& componentes,
                                 const QString& modoDescuento) {
    RepartoDescuentos r;
    for (const Componente& c : componentes) {
        r.sumaBases += c.baseSinDescuentos;
        r.sumaNetos += c.neto;
    }
    r.modo = PrimerCaracter(modoDescuento);
    r.adicional = RealSiExiste(k, "DTO_TRAN_ADICIONAL");
    r.tfAdicional = RealSiExiste(k, "TF_DTO_TRAN_ADICIONAL");
    r.total = RealSiExiste(k, "DTO_TOTAL_TRAN");
    return r;
}

// The component's share of the transaction discounts: "A" on its base, "D"
// on its total with taxes, any other mode leaves its fields as they are.
void RepartirDescuentosComponente(TClientDataSet& kit, const Componente& c, const RepartoDescuentos& r) {
    if (r.modo != u'A' && r.modo != u'D')
        return;
    const auto parte = [](double numerador, double divisor) { return divisor != 0 ? numerador * 100 / divisor : 0.0; };
    const double totalC = RealSiExiste(kit, "VR_TOTAL");
    const bool enBase = r.modo == u'A';
    if (c.baseSinDescuentos != 0 && r.total == 0) {
        double adicional;
        if (r.tfAdicional != 0)
            adicional = r.tfAdicional * (enBase ? c.baseSinDescuentos : c.neto) / 100;
        else
            adicional =
                r.adicional * (enBase ? parte(c.baseSinDescuentos, r.sumaBases) : parte(totalC, r.sumaNetos)) / 100;
        FijarReal(kit, "DTO_TRAN_ADICIONAL", adicional);
    }
    if (r.total != 0) {
        const double adicional = RealSiExiste(kit, "DTO_TRAN_ADICIONAL");
        const double s =
            enBase ? parte(c.baseSinDescuentos - adicional, r.sumaBases) : parte(totalC - adicional, r.sumaNetos);
        FijarReal(kit, "DTO_TOTAL_TRAN", r.total * s / 100);
    } else {
        FijarReal(kit, "DTO_TOTAL_TRAN", 0);
    }
}

// Adds the component's computed values to the kit line and its withholdings
// to the kit line's rows of the withholding sets.
void SumarComponenteAlKit(TClientDataSet& k, const TClientDataSet& kit, TClientDataSet& reteFuente,
                          TClientDataSet& reteIca, const Componente& c, bool autorretencionCree) {
    for (const char* campo : {"VR_IVA", "VR_CONSUMO", "VR_BASE", "VR_TOTAL", "VR_BRUTO", "VR_RETEICA", "VR_RETEIVA"})
        FijarSiExiste(k, campo, RealSiExiste(k, campo) + RealSiExiste(kit, campo));
    if (autorretencionCree)
        FijarSiExiste(k, "VALOR_CREE", RealSiExiste(k, "VALOR_CREE") + RealSiExiste(kit, "VALOR_CREE"));
    SumarFilaKit(reteFuente, kVrReteFuente, k, kit, c.retenciones[kRetefuente], "TIPO_RETEFUENTE", "TF_RETEFUENTE");
    SumarFilaKit(reteIca, kVrReteIca, k, kit, c.retenciones[kReteica], "TIPO_RETEICA", "TF_RETEICA");
}

// A kit line: its components from the kit's template, each computed and
// summed into the line. The template and the components' products are read
// in the station transaction (the caller's when it holds one).
void CalcularKit(TClientDataSet& k, TClientDataSet& kit, TClientDataSet& bases, TDataSet& maestro,
                 TClientDataSet& reteFuente, TClientDataSet& reteIca, TClientDataSet& exencion, bool conRetenciones,
                 const QString& modoDescuento, bool acumularBases, bool autorretencionCree) {
    DMPrincipal->IBQyKit.Close();
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    const DatosKit d = IniciarKit(k, maestro, reteFuente, reteIca);
    const std::vector<Componente> componentes = PrepararComponentes(k, kit, d, conRetenciones);
    const RepartoDescuentos reparto = IniciarReparto(k, componentes, modoDescuento);
    const qint32 valorUvt = 0;
    for (const Componente& c : componentes) {
        kit.GotoBookmark(c.fila);
        kit.Edit();
        RepartirDescuentosComponente(kit, c, reparto);
        CalcularValoresLinea(kit, reteFuente, reteIca, exencion, c.consumoIncluido, c.ivaIncluido, true, false,
                             valorUvt, QStringLiteral("N"), false);
        if (acumularBases)
            AcumularBaseIva(bases, kit);
        kit.Post();
        SumarComponenteAlKit(k, kit, reteFuente, reteIca, c, autorretencionCree);
    }
}

}  // namespace

// ---- The line ------------------------------------------------------------------

void CalcularLinea(TClientDataSet& linea, TClientDataSet& kit, TClientDataSet& bases, TDataSet& maestro,
                   TClientDataSet& reteFuente, TClientDataSet& reteIca, TClientDataSet& exencion, bool conRetenciones,
                   bool consumoIncluido, bool ivaIncluido, const QString& modoDescuento, bool acumularBases,
                   bool diaSinIva, bool esElectronico, bool autorretencionCree) {
    linea.Edit();

    if (EnteroSiExiste(linea, "CLASE") == 1 && TextoSiExiste(linea, "TIPO") == QLatin1String("K")) {
        CalcularKit(linea, kit, bases, maestro, reteFuente, reteIca, exencion, conRetenciones, modoDescuento,
                    acumularBases, autorretencionCree);
        return;
    }

    // What the line added to the bases, taken out again when it cannot be
    // posted: the line keeps its stored values, so the bases must too.
    bool acumulada = false;
    double tarifa = 0, base = 0, iva = 0;
    const auto rechazar = [&] {
        linea.Cancel();
        if (acumulada)
            SumarBaseTarifa(QStringLiteral("R"), bases, iva, tarifa, base);
        MensajeOpciones(kValorLineaNoValido, QStringLiteral("Caja Punto de Venta"), mtWarning, mbOK, 0, u'N');
        Abort();
    };
    try {
        CalcularValoresLinea(linea, reteFuente, reteIca, exencion, consumoIncluido, ivaIncluido, autorretencionCree,
                             diaSinIva, maestro.FieldByName(QStringLiteral("VALOR_UVT")).AsInteger(),
                             maestro.FieldByName(QStringLiteral("TIPO_DOC")).AsString(), esElectronico);
        if (acumularBases && TextoSiExiste(linea, "IVA_EXCLUIDO") == QLatin1String("N")) {
            AcumularBaseIva(bases, linea);
            acumulada = true;
            tarifa = RealSiExiste(linea, "TF_IVA");
            base = RealSiExiste(linea, "VR_BASE");
            iva = RealSiExiste(linea, "VR_IVA");
        }
        if (TextoSiExiste(linea, "OBSEQUIO_FE") == QLatin1String("C")) {
            FijarReal(linea, "VR_BRUTO_OFE", RealSiExiste(linea, "VR_BRUTO"));
            FijarReal(linea, "VR_BASE_OFE", RealSiExiste(linea, "VR_BASE"));
            FijarReal(linea, "VR_TOTAL_OFE", RealSiExiste(linea, "VR_TOTAL"));
            FijarReal(linea, "VR_BRUTO", 0);
            FijarReal(linea, "VR_BASE", 0);
            FijarReal(linea, "VR_TOTAL", 0);
            FijarTexto(linea, "OBSEQUIO_FE", QStringLiteral("S"));
        }
        linea.Post();
    } catch (const ErrorDatos&) {
        rechazar();
    } catch (const ErrorConversion&) {
        rechazar();
    }
    linea.Edit();
}

void CalcularValoresLinea(TClientDataSet& linea, TClientDataSet& reteFuente, TClientDataSet& reteIca,
                          TClientDataSet& exencion, bool consumoIncluido, bool ivaIncluido, bool autorretencionCree,
                          bool diaSinIva, qint32 valorUvt, const QString& tipoIdentificacion, bool esElectronico) {
    if (TextoSiExiste(linea, "OBSEQUIO_FE") == QLatin1String("S"))
        return;
    const double q = RealSiExiste(linea, "CANTIDAD");
    const double t = RealSiExiste(linea, "VR_TOTAL");
    const double d = RealSiExiste(linea, "VR_DESCUENTO");
    const double i = RealSiExiste(linea, "TF_IVA");
    const double c = RealSiExiste(linea, "TF_CONSUMO");
    const double da = RealSiExiste(linea, "DTO_TRAN_ADICIONAL");
    const double dt = RealSiExiste(linea, "DTO_TOTAL_TRAN");
    const QChar claseConsumo = PrimerCaracter(TextoSiExiste(linea, "CLASE_CONSUMO"));
    const bool enKit = EsKit(linea);

    const double cv = R2(RealSiExiste(linea, "VR_CONSUMO_UND") * q);
    double b = BaseSinDescuentosTransaccion(t, d, cv, i, c, claseConsumo, consumoIncluido, ivaIncluido);
    if (da != 0)
        b -= da;
    if (dt != 0)
        b -= dt;
    // The full rate, also when the division above left VAT out.
    const double iva = RedondearValor(u'I', R2(b * i / 100));
    const double cree = autorretencionCree ? RedondearValor(u'E', R2(b * RealSiExiste(linea, "PORCREE") / 100)) : 0.0;
    const double cons = RedondearValor(u'C', claseConsumo == u'P' ? R2(b * c / 100) : R2(cv));
    // Without transaction discounts an included tax is split off exactly, so
    // base and taxes add up to the total.
    if (da == 0 && dt == 0) {
        if (consumoIncluido && ivaIncluido)
            b = t - d - iva - cons;
        else if (ivaIncluido)
            b = t - d - iva;
        else if (consumoIncluido)
            b = t - d - cons;
    }
    const double reteica = EnteroSiExiste(linea, "TIPO_RETEICA") == 1
                               ? RedondearValor(u'R', R2(b * RealSiExiste(linea, "TF_RETEICA") / 1000))
                               : 0.0;
    const double reteiva = EnteroSiExiste(linea, "TIPO_RETEIVA") == 1
                               ? RedondearValor(u'A', R2(iva * RealSiExiste(linea, "TF_RETEIVA") / 100))
                               : 0.0;
    const double retefuente = EnteroSiExiste(linea, "TIPO_RETEFUENTE") == 1
                                  ? RedondearValor(u'F', R2(b * RealSiExiste(linea, "TF_RETEFUENTE") / 100))
                                  : 0.0;
    b = RedondearValor(u'V', b);
    FijarReal(linea, "VR_BASE", b);

    const qint32 tope = EnteroSiExiste(linea, "TOPE_UVT");
    if (linea.Name == kCdsDetalle && diaSinIva && tope > 0 && valorUvt > 0 && q > 0 &&
        tipoIdentificacion != QLatin1String("N") && esElectronico) {
        ExencionIva(linea, exencion, b, iva, double(tope) * double(valorUvt) * q);
    } else if (linea.Name == kCdsDetalle && EnteroSiExiste(linea, "EXENCION_IVA_DEV") == 1 && q < 0) {
        FijarReal(linea, "VR_IVA", 0);
    } else {
        FijarReal(linea, "VR_IVA", iva);
    }

    FijarReal(linea, "VR_CONSUMO", cons);
    FijarReal(linea, "VR_BRUTO", b + d + da + dt);
    FijarReal(linea, "VR_RETEIVA", reteiva);
    FijarReal(linea, "VR_RETEFUENTE", enKit ? retefuente : 0.0);
    FijarReal(linea, "VALOR_CREE", cree);
    if (enKit) {
        // The component keeps its ICA withholding: the kit line and its row
        // of the ICA set are the sums of their components'.
        FijarReal(linea, "VR_RETEICA", reteica);
        return;
    }
    ActualizarFilaRetencion(reteFuente, kVrReteFuente, linea, kRetefuente, retefuente, "TIPO_RETEFUENTE",
                            "TF_RETEFUENTE");
    ActualizarFilaRetencion(reteIca, kVrReteIca, linea, kReteica, reteica, "TIPO_RETEICA", "TF_RETEICA");
}

// ---- VAT bases ---------------------------------------------------------------------

void AcumularBaseIva(TClientDataSet& bases, TDataSet& linea) {
    const double tarifa = RealSiExiste(linea, "TF_IVA");
    if (bases.Locate(QStringLiteral("TARIFA"), {tarifa})) {
        bases.Edit();
        FijarReal(bases, "BASE", RealSiExiste(bases, "BASE") + RealSiExiste(linea, "VR_BASE"));
        FijarReal(bases, "VALOR", RealSiExiste(bases, "VALOR") + RealSiExiste(linea, "VR_IVA"));
    } else {
        bases.Append();
        FijarReal(bases, "TARIFA", tarifa);
        FijarReal(bases, "BASE", RealSiExiste(linea, "VR_BASE"));
        FijarReal(bases, "VALOR", RealSiExiste(linea, "VR_IVA"));
    }
    bases.Post();
}

void ActualizarBasesLinea(const QString& signo, TDataSet& linea, TClientDataSet& bases, TClientDataSet& kit) {
    if (TextoSiExiste(linea, "TIPO").startsWith(u'N')) {
        SumarBaseTarifa(signo, bases, RealSiExiste(linea, "VR_IVA"), RealSiExiste(linea, "TF_IVA"),
                        RealSiExiste(linea, "VR_BASE"));
        return;
    }
    kit.SetFilter(QStringLiteral("CONSECUTIVO_M = %1").arg(EnteroSiExiste(linea, "CONSECUTIVO")));
    kit.SetFiltered(true);
    auto quitarFiltro = qScopeGuard([&kit] {
        kit.SetFilter(QString());
        kit.SetFiltered(false);
    });
    for (kit.First(); !kit.Eof(); kit.Next())
        SumarBaseTarifa(signo, bases, RealSiExiste(kit, "VR_IVA"), RealSiExiste(kit, "TF_IVA"),
                        RealSiExiste(kit, "VR_BASE"));
}

void SumarBaseTarifa(const QString& signo, TClientDataSet& bases, double valorIva, double tarifa, double base) {
    if (!bases.Locate(QStringLiteral("TARIFA"), {tarifa}))
        return;
    const double s = signo == QLatin1String("S") ? 1.0 : -1.0;
    bases.Edit();
    FijarReal(bases, "BASE", RealSiExiste(bases, "BASE") + s * base);
    FijarReal(bases, "VALOR", RealSiExiste(bases, "VALOR") + s * valorIva);
    bases.Post();
}

// ---- Kits and item counters -----------------------------------------------------------

double ValorKit(qint32 codigo, qint32 subcodigo) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    return ValorKit(DMPrincipal->IBSql, codigo, subcodigo);
}

double ValorKit(fb::Query& q, qint32 codigo, qint32 subcodigo) {
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("Select sum(Cantidad*Valor) from kit_plantilla  Where (codigo_kit = :Codigo) and "
                       "(subcodigo_kit = :Subcodigo) "));
    q.ParamByName(QStringLiteral("Codigo")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("Subcodigo")).SetInteger(subcodigo);
    q.ExecQuery();
    if (q.Eof() || q.FieldAt(0).IsNull())
        return 0;
    return R2(RedondearA(-4, q.FieldAt(0).AsDouble()));
}

void MarcarItemsLinea(TDataSet& linea) {
    linea.Edit();
    const qint32 clase = EnteroSiExiste(linea, "CLASE");
    if (clase == 1 || clase == 2)
        FijarEntero(linea, "ITEMS_FAC", 1);
    if (RealSiExiste(linea, "CANTIDAD") < 0)
        FijarEntero(linea, "ITEMS_DEV", 1);
}

void AgregarFilaRetencion(TClientDataSet& retencion, const QString& campo, const TDataSet& linea, double tarifa,
                          double base, double valor) {
    retencion.Append();
    retencion.FieldByName(QStringLiteral("CODIGO")).SetValue(ValorCampo(linea, "CODIGO_CONCEPTO"));
    retencion.FieldByName(QStringLiteral("SUBCODIGO")).SetValue(ValorCampo(linea, "SUBCODIGO"));
    retencion.FieldByName(QStringLiteral("CONSECUTIVO")).SetValue(ValorCampo(linea, "CONSECUTIVO"));
    retencion.FieldByName(QStringLiteral("CLASE")).SetValue(ValorCampo(linea, "CLASE"));
    FijarTexto(retencion, "CLASIFICACION", TextoSiExiste(linea, "CLASIFICACION"));
    FijarReal(retencion, "TARIFA", tarifa);
    FijarReal(retencion, "BASE", base);
    FijarTexto(retencion, "TARIFA_CADENA", FloatToStr(tarifa));
    FijarTexto(retencion, "BASE_CADENA", FloatToStr(base));
    FijarReal(retencion, campo, valor);
    FijarReal(retencion, "VR_TOTAL", RealSiExiste(linea, "VR_TOTAL"));
    retencion.Post();
}
