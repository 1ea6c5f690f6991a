// Time of the till's line engine: mixed lines (VAT included and not,
// consumption by rate and by value, withholdings, and one kit line in ten)
// through CalcularLinea on a started till, beside a bare side that does the
// same work without the engine's searches: the same input rows, the same
// arithmetic on plain doubles, the same result fields written and posted,
// the same withholding and VAT-bases rows updated (found by a kept
// bookmark), and for a kit the same reads (its template, each component's
// product and withholdings, through the same statements) and the same
// component rows. Both run in one station transaction held over the
// document, as the capture screen holds it. Three runs: LINES lines in
// documents of LINES_PER_DOCUMENT (the sets emptied between documents, as
// the capture screen does), then one document of LINES/2 and one of LINES
// lines, so that doubling the lines of a document shows in the times.
//   bench_calculolinea [LINES [LINES_PER_DOCUMENT]]
// The till is a copy of the test run's shared install (tests/support), made
// in a temporary folder and removed at the end; the kit lines read their
// template, products and withholdings from its station file.
#include "till/capture/CalculoLinea.h"
#include "till/core/ConjuntosVenta.h"
#include "till/core/Redondeo.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include "bench/CajaBench.h"
#include "common/FncQuorvi.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using Reloj = std::chrono::steady_clock;

namespace {

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

struct Linea {
    double q, t, d, i, c, cvUnd, tfIca, tfFuente;
    char claseConsumo;
    bool ivaIncluido, consumoIncluido, kit;
};

Linea Generar(int n) {
    Linea l{double(1 + n % 7),
            1000.0 + (n * 137) % 90000,
            0,
            n % 3 == 0 ? 19.0 : (n % 3 == 1 ? 5.0 : 0.0),
            0,
            0,
            0,
            0,
            'N',
            n % 2 == 0,
            false,
            n % 10 == 9};
    if (n % 5 == 1) {
        l.claseConsumo = 'P';
        l.c = 8;
        l.consumoIncluido = true;
    } else if (n % 5 == 2) {
        l.claseConsumo = 'V';
        l.cvUnd = 50;
        l.consumoIncluido = true;
    }
    if (n % 4 == 3) {
        l.tfIca = 11.04;
        l.tfFuente = 2.5;
    }
    if (n % 6 == 5)
        l.d = l.t / 10;
    return l;
}

// What the engine's formulas give for one row, on plain doubles.
struct Resultado {
    double base, iva, consumo, bruto, ica, fuente;
};

Resultado Desnudo(const Linea& l) {
    const double cv = RedondearA(-2, l.cvUnd * l.q);
    double b;
    if (l.consumoIncluido) {
        const double r = l.ivaIncluido ? l.i : 0.0;
        b = l.claseConsumo == 'V' ? (l.t - l.d - cv) / (1 + r / 100) : (l.t - l.d) / (1 + r / 100 + l.c / 100);
    } else if (l.ivaIncluido) {
        b = (l.t - l.d) / (1 + l.i / 100);
    } else {
        b = l.t - l.d;
    }
    const double iva = RedondearValor(u'I', RedondearA(-2, b * l.i / 100));
    const double cons = RedondearValor(u'C', l.claseConsumo == 'P' ? RedondearA(-2, b * l.c / 100) : cv);
    if (l.consumoIncluido && l.ivaIncluido)
        b = l.t - l.d - iva - cons;
    else if (l.ivaIncluido)
        b = l.t - l.d - iva;
    else if (l.consumoIncluido)
        b = l.t - l.d - cons;
    const double ica = RedondearValor(u'R', RedondearA(-2, b * l.tfIca / 1000));
    const double fuente = RedondearValor(u'F', RedondearA(-2, b * l.tfFuente / 100));
    b = RedondearValor(u'V', b);
    return {b, iva, cons, b + l.d, ica, fuente};
}

void Estacion(fb::Database& db, std::initializer_list<const char*> sentencias) {
    fb::Transaction tr(db);
    tr.StartTransaction();
    for (const char* s : sentencias)
        db.ExecuteImmediate(tr, QString::fromLatin1(s));
    tr.Commit();
}

void Fijar(datos::TDataSet& ds, const char* campo, const QVariant& v) {
    ds.FieldByName(QString::fromLatin1(campo)).SetValue(v);
}
double Numero(const QVariant& v) {
    return v.userType() == qMetaTypeId<Moneda>() ? v.value<Moneda>().ADouble() : v.toDouble();
}

// The sale's line sets as the capture screen defines them.
struct Conjuntos {
    datos::TClientDataSet detalle, kit, bases, maestro, reteFuente, reteIca, exencion;

    Conjuntos() {
        DefinirCdsDetalle(detalle);
        DefinirCdsKit(kit);
        DefinirCdsBases(bases);
        DefinirCdsRetencion(reteFuente, QStringLiteral("CdsReteFuente"), QStringLiteral("VR_RETEFUENTE"));
        DefinirCdsRetencion(reteIca, QStringLiteral("CdsReteIca"), QStringLiteral("VR_RETEICA"));
        DefinirCdsProdExencion(exencion);
        for (const char* c : {"CAL_RETEICA", "CAL_RETEIVA", "CAL_RETEFUENTE", "TIPO_DOC"})
            maestro.AddField(QString::fromLatin1(c), datos::ftString, 1);
        maestro.AddField(QStringLiteral("VALOR_UVT"), datos::ftInteger);
        for (datos::TClientDataSet* ds : {&detalle, &kit, &bases, &maestro, &reteFuente, &reteIca, &exencion})
            ds->CreateDataSet();
        maestro.AppendRecord({QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("C"), 0});
    }
    void Vaciar() {
        for (datos::TClientDataSet* ds : {&detalle, &kit, &bases, &reteFuente, &reteIca, &exencion})
            ds->EmptyDataSet();
    }
};

// The input of one line, as line entry leaves it: the new row in insert
// state and, for a line with withholdings, its rows of the withholding sets.
void ArmarLinea(Conjuntos& s, const Linea& l, int consecutivo) {
    if (l.tfFuente != 0) {
        s.reteFuente.AppendRecord({101, 1, consecutivo, 1, QStringLiteral("01"), 0, 0, l.tfFuente, 0});
        s.reteIca.AppendRecord({101, 1, consecutivo, 1, QStringLiteral("01"), 0, 0, l.tfIca, 0});
    }
    datos::TClientDataSet& d = s.detalle;
    d.Append();
    Fijar(d, "CONSECUTIVO", consecutivo);
    Fijar(d, "CLASE", 1);
    Fijar(d, "TIPO", l.kit ? QStringLiteral("K") : QStringLiteral("N"));
    Fijar(d, "CODIGO_CONCEPTO", l.kit ? 900 : 101);
    Fijar(d, "SUBCODIGO", 1);
    Fijar(d, "CLASIFICACION", QStringLiteral("01"));
    Fijar(d, "CANTIDAD", l.q);
    Fijar(d, "VR_TOTAL", l.kit ? 2500 * l.q : l.t);
    Fijar(d, "VR_DESCUENTO", l.d);
    Fijar(d, "TF_IVA", l.i);
    Fijar(d, "TF_CONSUMO", l.c);
    Fijar(d, "CLASE_CONSUMO", QString(QChar::fromLatin1(l.claseConsumo)));
    Fijar(d, "VR_CONSUMO_UND", l.cvUnd);
    Fijar(d, "PORCINCREMENTO", 1);
    Fijar(d, "IVA_EXCLUIDO", QStringLiteral("N"));
    Fijar(d, "OBSEQUIO_FE", QStringLiteral("N"));
    Fijar(d, "CLASE_DESCUENTO", QStringLiteral("N"));
    Fijar(d, "TIPO_RETEICA", l.tfIca != 0 ? 1 : 2);
    Fijar(d, "TF_RETEICA", l.tfIca);
    Fijar(d, "TIPO_RETEIVA", 2);
    Fijar(d, "TIPO_RETEFUENTE", l.tfFuente != 0 ? 1 : 2);
    Fijar(d, "TF_RETEFUENTE", l.tfFuente);
}

// The result fields the engine writes in a line or component row.
void EscribirResultado(datos::TDataSet& ds, const Resultado& r, bool enKit) {
    FijarReal(ds, "VR_BASE", r.base);
    FijarReal(ds, "VR_IVA", r.iva);
    FijarReal(ds, "VR_CONSUMO", r.consumo);
    FijarReal(ds, "VR_BRUTO", r.bruto);
    FijarReal(ds, "VR_RETEIVA", 0);
    FijarReal(ds, "VR_RETEFUENTE", enKit ? r.fuente : 0.0);
    FijarReal(ds, "VALOR_CREE", 0);
    if (enKit)
        FijarReal(ds, "VR_RETEICA", r.ica);
}

// The bare side's VAT-bases row of a rate, found through a kept bookmark.
void SumarBase(datos::TClientDataSet& bases, std::map<double, datos::TBookmark>& marcas, double tarifa,
               const Resultado& r) {
    const auto it = marcas.find(tarifa);
    if (it == marcas.end()) {
        bases.AppendRecord({tarifa, r.base, r.iva});
        marcas[tarifa] = bases.GetBookmark();
        return;
    }
    bases.GotoBookmark(it->second);
    bases.Edit();
    FijarReal(bases, "BASE", Real(bases, "BASE") + r.base);
    FijarReal(bases, "VALOR", Real(bases, "VALOR") + r.iva);
    bases.Post();
}

// A kit line on the bare side: the engine's reads, then one component row
// each with its arithmetic, summed into the line.
void KitDesnudo(TDMPrincipal& dm, Conjuntos& s, const Linea& l, int consecutivo,
                std::map<double, datos::TBookmark>& marcas) {
    fb::Query& plantilla = dm.IBQyKit;
    plantilla.ParamByName(QStringLiteral("Codigo_Kit")) = 900;
    plantilla.ParamByName(QStringLiteral("Subcodigo_Kit")) = 1;
    plantilla.ExecQuery();
    const std::vector<QVariantList> filas = plantilla.Filas();
    plantilla.Close();
    Resultado suma{};
    qint32 numero = 0;
    for (const QVariantList& f : filas) {
        fb::Query& producto = dm.IBSql;
        producto.SetSQL(
            QStringLiteral("Select Iva_Incluido,Consumo_incluido,Tarifa_Iva,Clase_Consumo,Valor_Consumo, "
                           "Clasificacion From "
                           "Producto  Where Codigo = :Codigo And Subcodigo = :Subcodigo "));
        producto.ParamByName(QStringLiteral("Subcodigo")).SetInteger(f.at(1).toInt());
        producto.ParamByName(QStringLiteral("Codigo")).SetInteger(f.at(0).toInt());
        producto.ExecQuery();
        const double tarifa = producto.FieldByName(QStringLiteral("TARIFA_IVA")).AsDouble();
        const bool incluido = producto.FieldByName(QStringLiteral("IVA_INCLUIDO")).AsString() == QLatin1String("S");
        const QString clasificacion = producto.FieldByName(QStringLiteral("CLASIFICACION")).AsString();
        producto.Close();
        fb::Query& retenciones = dm.QryRetenciones;
        retenciones.SetSQL(QStringLiteral("SELECT * FROM IMPO_RETENCIONES(:CODIGO)"));
        retenciones.ParamByName(QStringLiteral("CODIGO")).SetString(clasificacion);
        double tfFuente = 0;
        for (retenciones.ExecQuery(); !retenciones.Eof(); retenciones.Next())
            if (retenciones.FieldByName(QStringLiteral("IMP_TIPOIMP")).AsInteger() == 1)
                tfFuente = retenciones.FieldByName(QStringLiteral("IMP_TARIFA")).AsDouble();
        retenciones.Close();

        const double cantidad = Numero(f.at(3)) * l.q;
        const double valor = Numero(f.at(4));
        const Linea c{cantidad, RedondearA(-2, valor * cantidad), 0, tarifa, 0, 0, 0, tfFuente, 'N', incluido, false,
                      false};
        datos::TClientDataSet& k = s.kit;
        k.Append();
        Fijar(k, "CONSECUTIVO_M", consecutivo);
        Fijar(k, "CONSECUTIVO_KIT", ++numero);
        Fijar(k, "CODIGO_CONCEPTO", f.at(0));
        Fijar(k, "SUBCODIGO", f.at(1));
        Fijar(k, "CLASE", f.at(2));
        FijarReal(k, "CANTIDAD", cantidad);
        FijarReal(k, "VR_UNITARIO", valor);
        FijarReal(k, "VR_TOTAL", c.t);
        for (const char* campo :
             {"VR_IVA", "TF_CONSUMO", "VR_CONSUMO", "TF_DESCUENTO", "VR_DESCUENTO", "TF_RETEICA", "VR_RETEICA",
              "TF_RETEIVA", "VR_RETEIVA", "VR_RETEFUENTE", "VALOR_CREE", "PORCREE", "DTO_TOTAL_TRAN"})
            FijarReal(k, campo, 0);
        Fijar(k, "CLASE_CONSUMO", QStringLiteral("N"));
        FijarReal(k, "TF_IVA", tarifa);
        FijarReal(k, "TF_RETEFUENTE", tfFuente);
        Fijar(k, "TIPO_RETEFUENTE", tfFuente != 0 ? 1 : 2);
        Fijar(k, "TIPO_RETEIVA", 2);
        Fijar(k, "TIPO_RETEICA", 2);
        const Resultado r = Desnudo(c);
        EscribirResultado(k, r, true);
        k.Post();
        SumarBase(s.bases, marcas, tarifa, r);
        suma = {suma.base + r.base,   suma.iva + r.iva, suma.consumo + r.consumo,
                suma.bruto + r.bruto, suma.ica + r.ica, suma.fuente + r.fuente};
    }
    FijarReal(s.detalle, "VR_TOTAL", 2500 * l.q);
    EscribirResultado(s.detalle, suma, false);
}

// One run: the lines in documents of porDocumento lines, by the engine or
// by the bare side. Returns the seconds; componentes gets the kit rows made.
double Correr(TDMPrincipal& dm, Conjuntos& s, const std::vector<Linea>& lineas, int porDocumento, bool motor,
              int& componentes) {
    s.Vaciar();
    componentes = 0;
    const Reloj::time_point inicio = Reloj::now();
    TParTransaccion par(dm.IBTranEstacion);
    std::map<double, datos::TBookmark> marcas;
    int consecutivo = 0;
    for (const Linea& l : lineas) {
        if (consecutivo == porDocumento) {
            componentes += s.kit.RecordCount();
            s.Vaciar();
            marcas.clear();
            consecutivo = 0;
        }
        ArmarLinea(s, l, ++consecutivo);
        if (motor) {
            CalcularLinea(s.detalle, s.kit, s.bases, s.maestro, s.reteFuente, s.reteIca, s.exencion, true,
                          l.consumoIncluido, l.ivaIncluido, QStringLiteral("A"), true, false, false, false);
        } else if (l.kit) {
            KitDesnudo(dm, s, l, consecutivo, marcas);
        } else {
            const Resultado r = Desnudo(l);
            EscribirResultado(s.detalle, r, false);
            SumarBase(s.bases, marcas, l.i, r);
            if (l.tfFuente != 0) {
                // The rows ArmarLinea appended are the last ones.
                const auto retencion = [&l](datos::TClientDataSet& ds, const char* campo, double valor) {
                    ds.Last();
                    ds.Edit();
                    FijarReal(ds, campo, valor);
                    FijarReal(ds, "VR_TOTAL", l.t);
                    ds.Post();
                };
                retencion(s.reteFuente, "VR_RETEFUENTE", r.fuente);
                retencion(s.reteIca, "VR_RETEICA", r.ica);
            }
        }
        s.detalle.Post();
    }
    componentes += s.kit.RecordCount();
    return Segundos(inicio);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineas = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
    const int porDocumento = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    bench::CajaBench caja;
    if (!caja.Iniciar())
        return 1;
    TDMPrincipal& dm = caja.DM();
    Estacion(dm.IBDtbEstacion,
             {"INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, IMP_TARIFA, IMP_BASE) "
              "VALUES (71, 'RETEFUENTE', 1, 1, 2.5, 0)",
              "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL, RETEFUENTE) VALUES ('01', 'VARIOS', 1, 71)",
              "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, TARIFA_IVA, IVA_INCLUIDO, CLASE_CONSUMO) "
              "VALUES (101, 1, '01', 19, 'S', 'N')",
              "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, TARIFA_IVA, IVA_INCLUIDO, CLASE_CONSUMO) "
              "VALUES (102, 1, '01', 0, 'N', 'N')",
              "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD, "
              "VALOR) VALUES (900, 1, 101, 1, 1, 2, 1000)",
              "INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD, "
              "VALOR) VALUES (900, 1, 102, 1, 1, 1, 500)"});

    std::vector<Linea> datos;
    for (int n = 0; n < lineas; ++n)
        datos.push_back(Generar(n));
    const std::vector<Linea> mitad(datos.begin(), datos.begin() + lineas / 2);

    Conjuntos s;
    int componentes = 0;
    // A warming pass of each side, so that neither pays the statements' first preparation.
    Correr(dm, s, mitad, porDocumento, false, componentes);
    Correr(dm, s, mitad, porDocumento, true, componentes);

    std::printf("%-28s %10s %10s %12s %8s\n", "run", "lines", "bare (s)", "engine (s)", "ratio");
    const auto corrida = [&](const char* nombre, const std::vector<Linea>& l, int documento) {
        const double desnudo = Correr(dm, s, l, documento, false, componentes);
        const int componentesDesnudo = componentes;
        const double motor = Correr(dm, s, l, documento, true, componentes);
        std::printf("%-28s %10zu %10.4f %12.4f %8.2f   (%d and %d kit components)\n", nombre, l.size(), desnudo, motor,
                    desnudo > 0 ? motor / desnudo : 0.0, componentesDesnudo, componentes);
        return motor;
    };
    char nombre[64];
    std::snprintf(nombre, sizeof nombre, "documents of %d", porDocumento);
    corrida(nombre, datos, porDocumento);
    const double tiempoMitad = corrida("one document, half", mitad, lineas);
    const double tiempoTodo = corrida("one document, all", datos, lineas);
    std::printf("one document, all / half: %.2f (2.00 is linear)\n", tiempoMitad > 0 ? tiempoTodo / tiempoMitad : 0.0);
    return 0;
}
