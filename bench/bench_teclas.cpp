// The cost of a keystroke's binding look-up in the capture grid: KEYS keys
// as a cashier types them (mostly digits of scanned codes, which have no
// binding, with Enter and a few function keys) looked up through
// BuscarFuncionTecla on a started till whose station file holds the store's
// bindings, beside, in the same run:
//   - the bare work of a kept binding: the same keys in a std::unordered_map
//     of the station's rows read once;
//   - a statement per key: the prepared SELECT of FUNCIONXTECLA by key in
//     the read-committed station transaction, started and committed around
//     each key, as the till looked every key up before it kept the bindings.
// Prints microseconds a key and the ratios.
//   bench_teclas [KEYS]
// Needs the test run's shared databases and the private Firebird root (as
// the tests); the till is a copy in a temporary folder, removed at the end.
#include "till/core/TeclasFuncion.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include "bench/CajaBench.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/TeclasVirtuales.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

using Reloj = std::chrono::steady_clock;

namespace {

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

struct Tecla {
    Qt::KeyboardModifiers modificadores;
    quint16 tecla;
};

// Thirteen digits and Enter a scanned code, and now and then F5 or Ctrl+C.
std::vector<Tecla> Generar(int cuantas) {
    std::vector<Tecla> teclas;
    teclas.reserve(size_t(cuantas));
    for (int n = 0; int(teclas.size()) < cuantas; ++n) {
        for (int d = 0; d < 13 && int(teclas.size()) < cuantas; ++d)
            teclas.push_back({Qt::NoModifier, quint16(plataforma::kVk0 + (n * 7 + d * 3) % 10)});
        teclas.push_back({Qt::NoModifier, plataforma::kVkEnter});
        if (n % 10 == 9)
            teclas.push_back({Qt::NoModifier, quint16(plataforma::kVkF1 + 4)});
        if (n % 25 == 24)
            teclas.push_back({Qt::ControlModifier, quint16(plataforma::kVkA + 2)});
    }
    teclas.resize(size_t(cuantas));
    return teclas;
}

qint64 Clave(qint32 combinacion, qint32 tecla) { return (qint64(combinacion) << 32) | quint32(tecla); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cuantas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    bench::CajaBench caja;
    if (!caja.Iniciar())
        return 1;
    TDMPrincipal& dm = caja.DM();
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    // The bindings as the login's catalog copy leaves them in the station file.
    CopiarTablaRaw(dm.IBDtbAdmin, dm.IBDtbEstacion, QStringLiteral("FUNCIONXTECLA"));
    const std::vector<Tecla> teclas = Generar(cuantas);

    // The bare side's map, from the same rows.
    std::unordered_map<qint64, qint16> mapa;
    {
        TParTransaccion par(dm.IBTranEstacion);
        fb::Query q(dm.IBDtbEstacion, dm.IBTranEstacion,
                    QStringLiteral("Select Codigo, Tecla_Combinacion, Tecla_Principal From FuncionxTecla"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            mapa.emplace(Clave(q.FieldAt(1).AsInteger(), q.FieldAt(2).AsInteger()), qint16(q.FieldAt(0).AsInteger()));
    }
    fb::Query porTecla(dm.IBDtbEstacion, dm.IBTranEstacion,
                       QStringLiteral("Select Codigo From FuncionxTecla Where Tecla_Combinacion = :Combinacion And "
                                      "Tecla_Principal = :Principal"));

    long halladas[3] = {0, 0, 0};
    const auto desnudo = [&] {
        for (const Tecla& t : teclas) {
            if (plataforma::EsTeclaModificadora(t.tecla))
                continue;
            const auto it = mapa.find(Clave(plataforma::CombinacionTecla(t.modificadores), t.tecla));
            if (it != mapa.end())
                ++halladas[0];
        }
    };
    const auto motor = [&] {
        for (const Tecla& t : teclas) {
            qint16 funcion = 0;
            if (BuscarFuncionTecla(t.modificadores, t.tecla, funcion, u'L'))
                ++halladas[1];
        }
    };
    const auto sentencia = [&] {
        for (const Tecla& t : teclas) {
            TParTransaccion par(dm.IBTranEstacion);
            porTecla.ParamByName(QStringLiteral("Combinacion"))
                .SetInteger(plataforma::CombinacionTecla(t.modificadores));
            porTecla.ParamByName(QStringLiteral("Principal")).SetInteger(t.tecla);
            porTecla.ExecQuery();
            if (!porTecla.Eof())
                ++halladas[2];
            porTecla.Close();
        }
    };
    // A warming pass of each (the engine's first read of the bindings, the
    // statement's preparation).
    desnudo();
    motor();
    sentencia();

    const auto tiempo = [](const auto& pasada) {
        const Reloj::time_point inicio = Reloj::now();
        pasada();
        return Segundos(inicio);
    };
    for (long& h : halladas)
        h = 0;
    const double tDesnudo = tiempo(desnudo);
    const double tMotor = tiempo(motor);
    const double tSentencia = tiempo(sentencia);
    const double us = 1e6 / double(teclas.size());
    std::printf("%zu keys, %ld / %ld / %ld bound\n", teclas.size(), halladas[0], halladas[1], halladas[2]);
    std::printf("%-34s %12s\n", "look-up", "us a key");
    std::printf("%-34s %12.4f\n", "bare map", tDesnudo * us);
    std::printf("%-34s %12.4f\n", "BuscarFuncionTecla", tMotor * us);
    std::printf("%-34s %12.4f\n", "statement and transaction a key", tSentencia * us);
    std::printf("BuscarFuncionTecla / bare map: %.2f; statement a key / BuscarFuncionTecla: %.0f\n",
                tDesnudo > 0 ? tMotor / tDesnudo : 0.0, tMotor > 0 ? tSentencia / tMotor : 0.0);
    return 0;
}
