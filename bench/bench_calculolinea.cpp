// Time of the till's line engine: 10,000 mixed lines (VAT included and not,
// consumption by rate and by value, withholdings, and one kit line in ten)
// through CalcularLinea on a started till, in documents of 100 lines (the
// sets emptied between documents, as the capture screen does), beside the
// bare arithmetic of the same formulas on plain doubles in the same run,
// printed as a ratio.
//   bench_calculolinea [LINES [LINES_PER_DOCUMENT]]
// The till is a copy of the test run's shared install (tests/support), made
// in a temporary folder and removed at the end; the kit lines read their
// template, products and withholdings from its station file.
#include "till/capture/CalculoLinea.h"
#include "till/core/ConjuntosVenta.h"
#include "till/core/Redondeo.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include "bench/CajaBench.h"
#include "common/FncQuorvi.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The engine's formulas for one row on plain doubles, nothing else.
double Desnudo(const Linea& l) {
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
    return b + iva + cons + ica + fuente + (b + l.d);
}

void Estacion(fb::Database& db, std::initializer_list<const char*> sentencias) {
    fb::Transaction tr(db);
    tr.StartTransaction();
    for (const char* s : sentencias)
        db.ExecuteImmediate(tr, QString::fromLatin1(s));
    tr.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lineas = argc > 1 ? std::atoi(argv[1]) : 10000;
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

    datos::TClientDataSet detalle, kit, bases, maestro, reteFuente, reteIca, exencion;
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

    std::vector<Linea> datos;
    for (int n = 0; n < lineas; ++n)
        datos.push_back(Generar(n));

    // The bare arithmetic, each kit as its two components.
    const Reloj::time_point inicioDesnudo = Reloj::now();
    double control = 0;
    for (const Linea& l : datos) {
        if (l.kit) {
            control += Desnudo({2 * l.q, 2000 * l.q, 0, 19, 0, 0, 0, 2.5, 'N', true, false, false});
            control += Desnudo({l.q, 500 * l.q, 0, 0, 0, 0, 0, 0, 'N', false, false, false});
        } else {
            control += Desnudo(l);
        }
    }
    const double desnudo = Segundos(inicioDesnudo);

    const Reloj::time_point inicio = Reloj::now();
    int consecutivo = 0;
    int componentes = 0;
    for (const Linea& l : datos) {
        if (consecutivo == porDocumento) {
            componentes += kit.RecordCount();
            for (datos::TClientDataSet* ds : {&detalle, &kit, &bases, &reteFuente, &reteIca, &exencion})
                ds->EmptyDataSet();
            consecutivo = 0;
        }
        detalle.Append();
        const auto fijar = [&detalle](const char* campo, const QVariant& v) {
            detalle.FieldByName(QString::fromLatin1(campo)).SetValue(v);
        };
        fijar("CONSECUTIVO", ++consecutivo);
        fijar("CLASE", 1);
        fijar("TIPO", l.kit ? QStringLiteral("K") : QStringLiteral("N"));
        fijar("CODIGO_CONCEPTO", l.kit ? 900 : 101);
        fijar("SUBCODIGO", 1);
        fijar("CLASIFICACION", QStringLiteral("01"));
        fijar("CANTIDAD", l.q);
        fijar("VR_TOTAL", l.kit ? 2500 * l.q : l.t);
        fijar("VR_DESCUENTO", l.d);
        fijar("TF_IVA", l.i);
        fijar("TF_CONSUMO", l.c);
        fijar("CLASE_CONSUMO", QString(QChar::fromLatin1(l.claseConsumo)));
        fijar("VR_CONSUMO_UND", l.cvUnd);
        fijar("PORCINCREMENTO", 1);
        fijar("IVA_EXCLUIDO", QStringLiteral("N"));
        fijar("OBSEQUIO_FE", QStringLiteral("N"));
        fijar("CLASE_DESCUENTO", QStringLiteral("N"));
        fijar("TIPO_RETEICA", l.tfIca != 0 ? 1 : 2);
        fijar("TF_RETEICA", l.tfIca);
        fijar("TIPO_RETEIVA", 2);
        fijar("TIPO_RETEFUENTE", l.tfFuente != 0 ? 1 : 2);
        fijar("TF_RETEFUENTE", l.tfFuente);
        if (l.tfFuente != 0) {
            reteFuente.AppendRecord({101, 1, consecutivo, 1, QStringLiteral("01"), 0, 0, l.tfFuente, 0});
            reteIca.AppendRecord({101, 1, consecutivo, 1, QStringLiteral("01"), 0, 0, l.tfIca, 0});
        }
        CalcularLinea(detalle, kit, bases, maestro, reteFuente, reteIca, exencion, true, l.consumoIncluido,
                      l.ivaIncluido, QStringLiteral("A"), true, false, false, false);
        detalle.Post();
    }
    const double motor = Segundos(inicio);

    componentes += kit.RecordCount();
    std::printf("%d lines in documents of %d (%d kit components)\n", lineas, porDocumento, componentes);
    std::printf("bare arithmetic: %.4f s (control %.2f)\n", desnudo, control);
    std::printf("CalcularLinea:   %.4f s\n", motor);
    std::printf("ratio:           %.0f\n", desnudo > 0 ? motor / desnudo : 0.0);
    return 0;
}
