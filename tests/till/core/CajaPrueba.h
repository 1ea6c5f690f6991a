#pragma once
// A started networked till on a copy of the shared install (embedded
// engine) whose station file holds the store's catalog, as after a login:
// every table of the catalog list copied, ALMACEN and CAJA restricted to
// store 1 and till 1.
#include "common/ClavesRegistro.h"
#include "common/UtilidadesBaseDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "printing/UntPsDMImpresion.h"
#include "till/capture/VisorBascula.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/transfer/TablasTransferencia.h"

#include "tests/support/BasesCompartidas.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QVariantMap>

#include <deque>
#include <initializer_list>
#include <memory>

namespace prueba {

// Copies the catalog of the store database into the station file; the
// key bindings the till kept are dropped, as the login's copy drops them.
inline void CopiarCatalogo(TDMPrincipal& dm) {
    OlvidarTeclasFuncion();
    for (const QString& tabla : TablasCatalogo()) {
        if (tabla == QLatin1String("CAJA"))
            CopiarTablaRaw(dm.IBDtbAdmin, dm.IBDtbEstacion, QStringLiteral("Caja"), QStringLiteral("CODIGO = 1"));
        else
            CopiarTablaRaw(dm.IBDtbAdmin, dm.IBDtbEstacion, tabla,
                           tabla == QLatin1String("ALMACEN") ? QStringLiteral("CODIGO = 1") : QString());
    }
}

// A till's data module started on the install (once the back office's
// frame and data module are gone), its admin transaction committed and the
// store's catalog copied into its station file; false when it did not start.
inline bool IniciarCajaConCatalogo(TDMPrincipal& dm) {
    if (!dm.Iniciado())
        return false;
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    CopiarCatalogo(dm);
    return true;
}

// A statement run, or the rows read, through an attachment of its own (as
// another program would), committed; valores are the statement's bound
// parameters by name.
inline void EjecutarEn(const fb::Conexion& conexion, const QString& sql, const QVariantMap& valores = {}) {
    fb::Database db;
    db.Open(conexion);
    if (valores.isEmpty()) {
        db.ExecuteImmediate(sql);
        return;
    }
    fb::Transaction tr(db);
    tr.StartTransaction();
    fb::Ejecutar(db, tr, sql, valores);
    tr.Commit();
}
inline QStringList FilasDe(const fb::Conexion& conexion, const QString& sql) {
    fb::Database db;
    db.Open(conexion);
    return Filas(db, sql);
}

// The install copied into carpeta opening its own files through the
// loopback server: the server's QUORVIADMON with password clave (the
// install's setting too), the till key's "Servidor" 127.0.0.1 and
// QUORVI_SERVIDOR_LOCAL the test server (the caller unsets it at the end).
// InstalacionPorServidor copies the shared install first.
inline void ServirInstalacion(const QString& carpeta, const QString& clave) {
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, clave);
    {
        fb::Database db;
        db.Create(ConexionServidor(carpeta + QStringLiteral("/cuentas.fdb")));
        db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'").arg(clave));
        db.Drop();
    }
    plataforma::Registro r;
    EXPECT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
    r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
}
inline Instalacion InstalacionPorServidor(const QString& carpeta, const QString& clave) {
    Instalacion instalacion = CopiarInstalacion(carpeta);
    ServirInstalacion(carpeta, clave);
    return instalacion;
}

// The print module as CashDesk creates it before the capture screen opens
// (DMImpresion), for the scope of a test.
class ImpresionCaja {
public:
    ImpresionCaja() { DMImpresion = &modulo_; }
    ~ImpresionCaja() {
        modulo_.CerrarTablas();
        DMImpresion = nullptr;
    }
    ImpresionCaja(const ImpresionCaja&) = delete;
    ImpresionCaja& operator=(const ImpresionCaja&) = delete;
    TDMImpresion& Modulo() { return modulo_; }

private:
    TDMImpresion modulo_;
};

// Message boxes kept as "<caption> | <text>" in mensajes and answered with the
// next code of respuestas, or with their default button when none is left.
inline void ResponderConGuion(QStringList& mensajes, std::deque<int>& respuestas) {
    plataforma::InstalarRespondedor([&mensajes, &respuestas](const plataforma::Mensaje& m) {
        mensajes << m.titulo + QStringLiteral(" | ") + m.texto;
        if (!respuestas.empty()) {
            const int r = respuestas.front();
            respuestas.pop_front();
            return r;
        }
        return m.resultados.value(m.porDefecto);
    });
}

// The till's pole display on COM3, one end of a cable (ParSerie), with the
// other end open to read what the till sent. Listo() is false when the
// cable or its other end did not come up.
class VisorEnCable {
public:
    explicit VisorEnCable(const QString& carpeta) : par_(carpeta) {
        if (!par_.Listo() || !par_.Conectar(3))
            return;
        otro_.setPortName(par_.B());
        listo_ = otro_.open(QIODevice::ReadWrite);
        ::PuertoLibre = 1;
    }
    bool Listo() const { return listo_; }
    QString Error() const { return par_.Listo() ? otro_.errorString() : QStringLiteral("socat no creó el par"); }
    // What reached the other end until it holds esperado, or kEsperaMaxima.
    QByteArray Recibido(const QByteArray& esperado) {
        QByteArray r;
        const QDeadlineTimer plazo(kEsperaMaxima);
        while (!r.contains(esperado) && !plazo.hasExpired())
            if (otro_.waitForReadyRead(50))
                r += otro_.readAll();
        return r;
    }

private:
    ParSerie par_;
    QSerialPort otro_;
    bool listo_ = false;
};

class CajaIniciada : public PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        instalacion_ = CopiarInstalacion(carpeta_);
        AntesDeIniciar();
        if (HasFatalFailure() || IsSkipped())
            return;
        IniciarDatos();
    }
    void TearDown() override {
        dm_.reset();
        PruebaConMensajes::TearDown();
    }

    // What a fixture changes in the install before the till starts (its
    // registry, the server's accounts).
    virtual void AntesDeIniciar() {}

    // The till's data module started on the install (the one before it
    // gone first), its admin transaction committed and the store's catalog
    // copied into the station file of the clock's day.
    void IniciarDatos() {
        dm_.reset();
        dm_ = std::make_unique<TDMPrincipal>();
        ASSERT_TRUE(dm_->Iniciado()) << mensajes_.join(u'\n').toStdString();
        // The day watchdog compares the station file's day with the clock;
        // these tests move the clock (FijarReloj) under the started till, and
        // its ten-second tick would end a test that runs that long. Its own
        // tests drive TmrFechasTimer themselves.
        dm_->TmrFechas.stop();
        if (dm_->IBTranAdmin.InTransaction())
            dm_->IBTranAdmin.Commit();
        CopiarCatalogo(*dm_);
    }

    // Runs statements on the station file or the store database, committed
    // (through another attachment, as another program would). A test that
    // rewrites the key bindings stands for the till's own writers, which drop
    // the bindings it keeps.
    void Estacion(const QString& sql) {
        Ejecutar(dm_->ConexionEstacion(), sql);
        OlvidarTeclasFuncion();
    }
    void Tienda(const QString& sql) {
        Ejecutar(dm_->ConexionAdmin(), sql);
        OlvidarTeclasFuncion();
    }
    QStringList FilasEstacion(const QString& sql) { return Leer(dm_->ConexionEstacion(), sql); }
    QStringList FilasTienda(const QString& sql) { return Leer(dm_->ConexionAdmin(), sql); }

    // What a capture screen a test opens works with: the till's invoice
    // counter at 41, counter numbering, no shift, cashier 2.
    void PrepararCaptura() {
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '41'"));
        TipoNumeracion = u'C';
        DatosTurno = TTurno();
        DatosCajero = TCajero();
        DatosCajero.Codigo = 2;
    }

    // The started till of a sales test, its capture prepared and both
    // e-invoicing modes official; IniciarVentaEl first fixes the clock on
    // hoy at 10:00. A test stops when HasFatalFailure() after them.
    void IniciarVentaEl(const QDate& hoy) {
        plataforma::FijarReloj(QDateTime(hoy, QTime(10, 0)));
        IniciarVenta();
    }
    void IniciarVenta() {
        CajaIniciada::SetUp();
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        DatosCaja.PruebasFE = QStringLiteral("N");
        DatosCaja.PruebasFEE = QStringLiteral("N");
    }

    // Every function code of the station file active, and an active row of
    // its own for each of codigos the file lacks, so their active check
    // passes.
    void ActivarFunciones(std::initializer_list<int> codigos = {}) {
        Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
        for (const int codigo : codigos)
            if (FilasEstacion(QStringLiteral("SELECT CODIGO FROM FUNCIONXTECLA WHERE CODIGO = %1").arg(codigo))
                    .isEmpty())
                Estacion(QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, "
                                        "DESCRIPCION_FUNCION, CLASE, ESTADO) VALUES (%1, 1, %2, 'F', 1, 'A')")
                             .arg(codigo)
                             .arg(60 + codigo));
    }

    static void Ejecutar(const fb::Conexion& conexion, const QString& sql) { EjecutarEn(conexion, sql); }
    static QStringList Leer(const fb::Conexion& conexion, const QString& sql) { return FilasDe(conexion, sql); }

    Instalacion instalacion_;
    std::unique_ptr<TDMPrincipal> dm_;
};

}  // namespace prueba
