// The save of a sale against the raw work it needs: a networked till whose
// station file and store database are both on the loopback server
// (QUORVI_TEST_SERVIDOR "host/port", ISC_PASSWORD of SYSDBA), the store
// controlling its stock. SALES generated sales of 10 lines and 2 payments
// are saved with TGrabacionDocumento (station rows, day summary, the copy
// into the store with its stock triggers, counters, one two-phase commit a
// sale). Each is followed by its bare side: the same rows, read back, and
// the stock movements the store's triggers made of them, inserted through
// prepared statements into the station file (under other numbers) and into
// a copy of the store taken before the run whose triggers are off, plus one
// keyed UPDATE of the product's stored month a line; one two-phase
// transaction a sale. Prints the p50, p95 and p99 of both sides and their
// ratios, and the save's mean over the first and the last tenth of the run
// (goal: at most 2 times the bare side at p50 and p95, the last tenth
// within 10 % of the first).
//   bench_grabacion [SALES]
#include "common/ClavesRegistro.h"
#include "common/UtilidadesBaseDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/till/core/VentasGeneradas.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/GrabacionDocumento.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "till/transfer/TablasTransferencia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const QString kClave = QStringLiteral("clave-bench-grabacion");

struct Tabla {
    QString nombre;
    bool tienda;
    QStringList columnas;
    std::unique_ptr<fb::Query> insercion;
};

// The columns MOVIMIENTO_CAJA writes of a sale line's stock movement.
const QStringList kColumnasMovimiento = {
    QStringLiteral("DOCUMENTO"),       QStringLiteral("FECHA"),    QStringLiteral("ALMACEN"),
    QStringLiteral("CONSECUTIVO"),     QStringLiteral("CODIGO"),   QStringLiteral("SUBCODIGO"),
    QStringLiteral("CLASE"),           QStringLiteral("CANTIDAD"), QStringLiteral("PRECIO_UNITARIO"),
    QStringLiteral("COSTO_UNITARIO"),  QStringLiteral("NOMBRE"),   QStringLiteral("CONCEPTO"),
    QStringLiteral("VALOR_TOTAL"),     QStringLiteral("TIPO"),     QStringLiteral("CODIGO_EMPAQUE"),
    QStringLiteral("CANTIDAD_EMPAQUE")};

const char* const kCatalogo[] = {
    "UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '1', CONTROL_EXISTENCIA = 'S'",
    "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)",
    "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)",
    "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA) "
    "VALUES (10, 1, 'ARROZ', '01', 'N', 2500, 19)",
    "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA) "
    "VALUES (13, 1, 'DULCE', '01', 'N', 500, 19)"};

void Catalogo(fb::Database& db) {
    fb::Transaction tr(db);
    tr.StartTransaction();
    for (const char* sql : kCatalogo) {
        try {
            db.ExecuteImmediate(tr, QString::fromLatin1(sql));
        } catch (const fb::Error&) {
            // Already in the shared store.
        }
    }
    tr.Commit();
}

// The copy of the store the bare side writes to: its triggers off, the two
// products' rows of the year's balances there.
void PrepararDesnuda(fb::Database& db, const QStringList& tablas) {
    Catalogo(db);
    QStringList nombres;
    {
        fb::Transaction tr(db);
        QStringList lista;
        for (const QString& t : tablas)
            lista << u'\'' + t + u'\'';
        fb::Query q(
            db, tr,
            QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) NOMBRE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IN (%1) "
                           "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                .arg(lista.join(QStringLiteral(", "))));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            nombres << q.FieldByName(QStringLiteral("NOMBRE")).AsString();
        q.Close();
        tr.Commit();
    }
    for (const QString& n : nombres) {
        fb::Transaction tr(db);
        db.ExecuteImmediate(tr, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(n));
        tr.Commit();
    }
    fb::Transaction tr(db);
    for (int codigo : {10, 13})
        db.ExecuteImmediate(tr, QStringLiteral("UPDATE OR INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO) "
                                               "VALUES (%1, 1, %2) MATCHING (CODIGO, SUBCODIGO, PERIODO)")
                                    .arg(codigo)
                                    .arg(QDate::currentDate().year()));
    tr.Commit();
}

double Percentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double Media(const std::vector<double>& v, size_t desde, size_t hasta) {
    return std::accumulate(v.begin() + static_cast<std::ptrdiff_t>(desde),
                           v.begin() + static_cast<std::ptrdiff_t>(hasta), 0.0) /
           static_cast<double>(hasta - desde);
}

// The till's accounts and registry on the loopback server: the
// administrator account of the cuentas database, the server's address.
bool PrepararCuentas(const QTemporaryDir& carpeta) {
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClave);
    {
        fb::Database db;
        db.Create(basedatos::ConexionCuenta(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"),
                                            carpeta.filePath(QStringLiteral("cuentas.fdb")), QStringLiteral("SYSDBA"),
                                            qEnvironmentVariable("ISC_PASSWORD")));
        db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'").arg(kClave));
        db.Drop();
    }
    plataforma::Registro r;
    if (!r.AbrirClave(kClaveRegistroCajas, true)) {
        std::fprintf(stderr, "no se pudo abrir la clave del registro de la caja\n");
        return false;
    }
    r.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
    return true;
}

// The bare side: the sale's rows read back from both databases, written
// again through statements prepared once into the station file (under
// other numbers) and into the copy of the store whose triggers are off,
// with the stock movements and one keyed balance UPDATE a line.
class LadoDesnudo {
public:
    LadoDesnudo(TDMPrincipal& dm, fb::Database& desnuda)
        : dm_(dm),
          lectura_(dm.IBDtbEstacion, dm.IBDtbAdmin),
          tr_(dm.IBDtbEstacion, desnuda),
          movimiento_(desnuda, tr_),
          documento_(desnuda, tr_,
                     QStringLiteral("UPDATE OR INSERT INTO DOCUMENTO_TRANSACCION (DOCUMENTO, FECHA, ALMACEN) "
                                    "VALUES (:DOCUMENTO, :FECHA, :ALMACEN) MATCHING (DOCUMENTO, FECHA, ALMACEN)")),
          saldo_(desnuda, tr_,
                 QStringLiteral("UPDATE SALDOS_INVENTARIO SET ENTRADAS%1 = COALESCE(ENTRADAS%1, 0) + :E, "
                                "SALIDAS%1 = COALESCE(SALIDAS%1, 0) + :S, COSTO_ENTRADAS%1 = "
                                "COALESCE(COSTO_ENTRADAS%1, 0) + :CE, COSTO_SALIDAS%1 = COALESCE(COSTO_SALIDAS%1, "
                                "0) + :CS WHERE CODIGO = :C AND SUBCODIGO = :U AND PERIODO = :P")
                     .arg(QDate::currentDate().month())) {
        for (bool tienda : {false, true})
            for (const QString& t : TablasVenta()) {
                Tabla tabla{t, tienda, {}, nullptr};
                for (const TColumnaTransferencia& c : ColumnasTransferenciaVenta(t))
                    tabla.columnas << c.nombre;
                if (tienda && t == QLatin1String("RESUMEND"))
                    tabla.columnas << QStringLiteral("DOCUMENTO");
                QStringList valores;
                for (const QString& c : tabla.columnas)
                    valores << u':' + c;
                tabla.insercion = std::make_unique<fb::Query>(
                    tienda ? desnuda : dm.IBDtbEstacion, tr_,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(t, tabla.columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
                tablas_.push_back(std::move(tabla));
            }
        QStringList valoresMovimiento;
        for (const QString& c : kColumnasMovimiento) {
            valoresMovimiento << u':' + c;
            columnasLeidas_ << QStringLiteral("T.") + c;
        }
        movimiento_.SetSQL(
            QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (%1) VALUES (%2)")
                .arg(kColumnasMovimiento.join(QStringLiteral(", ")), valoresMovimiento.join(QStringLiteral(", "))));
    }

    // The rows and stock movements of sale n, read back (not timed).
    void Leer(const QString& n) {
        porTabla_.clear();
        lectura_.StartTransaction();
        for (const Tabla& t : tablas_) {
            fb::Query q(t.tienda ? dm_.IBDtbAdmin : dm_.IBDtbEstacion, lectura_,
                        QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO_FACTURA = :N")
                            .arg(t.columnas.join(QStringLiteral(", ")), t.nombre));
            q.ParamByName(QStringLiteral("N")).SetString(n);
            q.ExecQuery();
            porTabla_.push_back(q.Filas());
        }
        fb::Query q(dm_.IBDtbAdmin, lectura_,
                    QStringLiteral("SELECT %1 FROM RESUMEND R JOIN TRANSACCIONES_INVENTARIO T ON T.DOCUMENTO = "
                                   "R.DOCUMENTO AND T.FECHA = R.FECHA AND T.ALMACEN = R.ALMACEN AND "
                                   "T.CONSECUTIVO = R.ITEM_INVENTA WHERE R.NUMERO_FACTURA = :N")
                        .arg(columnasLeidas_.join(QStringLiteral(", "))));
        q.ParamByName(QStringLiteral("N")).SetString(n);
        q.ExecQuery();
        movimientos_ = q.Filas();
        q.Close();
        lectura_.Commit();
    }
    size_t Movimientos() const { return movimientos_.size(); }

    // The same rows written again, one two-phase transaction (timed).
    void Escribir(const QString& n) {
        tr_.StartTransaction();
        for (size_t k = 0; k < tablas_.size(); ++k) {
            Tabla& t = tablas_[k];
            for (const QVariantList& fila : porTabla_[k]) {
                for (qsizetype c = 0; c < t.columnas.size(); ++c)
                    t.insercion->ParamByName(t.columnas[c]) =
                        !t.tienda && t.columnas[c] == QLatin1String("NUMERO_FACTURA") ? QVariant(u'B' + n) : fila[c];
                t.insercion->ExecQuery();
            }
        }
        for (const QVariantList& fila : movimientos_) {
            for (qsizetype c = 0; c < kColumnasMovimiento.size(); ++c)
                movimiento_.ParamByName(kColumnasMovimiento[c]) = fila[c];
            for (int c = 0; c < 3; ++c)
                documento_.ParamByName(kColumnasMovimiento[c]) = fila[c];
            documento_.ExecQuery();
            movimiento_.ExecQuery();
            const double cantidad = fila[7].toDouble();
            saldo_.ParamByName(QStringLiteral("E")).SetDouble(cantidad > 0 ? cantidad : 0);
            saldo_.ParamByName(QStringLiteral("S")).SetDouble(cantidad < 0 ? -cantidad : 0);
            saldo_.ParamByName(QStringLiteral("CE")).SetDouble(cantidad > 0 ? cantidad * fila[8].toDouble() : 0);
            saldo_.ParamByName(QStringLiteral("CS")).SetDouble(cantidad < 0 ? -cantidad * fila[9].toDouble() : 0);
            saldo_.ParamByName(QStringLiteral("C")) = fila[4];
            saldo_.ParamByName(QStringLiteral("U")) = fila[5];
            saldo_.ParamByName(QStringLiteral("P")).SetInteger(QDate::currentDate().year());
            saldo_.ExecQuery();
        }
        tr_.Commit();
    }

private:
    TDMPrincipal& dm_;
    fb::Transaction lectura_;
    fb::Transaction tr_;
    std::vector<Tabla> tablas_;
    QStringList columnasLeidas_;
    fb::Query movimiento_;
    fb::Query documento_;
    fb::Query saldo_;
    std::vector<std::vector<QVariantList>> porTabla_;
    std::vector<QVariantList> movimientos_;
};

void Informe(int ventas, const std::vector<double>& msGuardar, const std::vector<double>& msDesnudo) {
    const size_t decima = msGuardar.size() / 10;
    const double primera = Media(msGuardar, 0, decima),
                 ultima = Media(msGuardar, msGuardar.size() - decima, msGuardar.size());
    std::printf("%d ventas de 10 líneas y 2 pagos, ms por venta\n", ventas);
    std::printf("                      p50      p95      p99    total (s)\n");
    std::printf("TGrabacionDocumento %7.2f  %7.2f  %7.2f  %8.2f\n", Percentil(msGuardar, 0.5),
                Percentil(msGuardar, 0.95), Percentil(msGuardar, 0.99),
                Media(msGuardar, 0, msGuardar.size()) * static_cast<double>(ventas) / 1000);
    std::printf("lado desnudo        %7.2f  %7.2f  %7.2f  %8.2f\n", Percentil(msDesnudo, 0.5),
                Percentil(msDesnudo, 0.95), Percentil(msDesnudo, 0.99),
                Media(msDesnudo, 0, msDesnudo.size()) * static_cast<double>(ventas) / 1000);
    std::printf("grabación / desnudo %7.2f  %7.2f  %7.2f (meta: a lo sumo 2 en p50 y p95)\n",
                Percentil(msGuardar, 0.5) / Percentil(msDesnudo, 0.5),
                Percentil(msGuardar, 0.95) / Percentil(msDesnudo, 0.95),
                Percentil(msGuardar, 0.99) / Percentil(msDesnudo, 0.99));
    std::printf("grabación, primera décima %.2f ms, última %.2f ms: %.2f (meta: a lo sumo 1.10)\n", primera, ultima,
                ultima / primera);
    std::printf("lado desnudo, primera décima %.2f ms, última %.2f ms\n", Media(msDesnudo, 0, decima),
                Media(msDesnudo, msDesnudo.size() - decima, msDesnudo.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QUORVI_TEST_SERVIDOR")) {
        std::fprintf(stderr, "uso: QUORVI_TEST_SERVIDOR=host/puerto bench_grabacion [VENTAS]\n");
        return 2;
    }
    const int ventas = argc > 1 ? std::atoi(argv[1]) : 300;
    if (ventas < 10) {
        std::fprintf(stderr, "VENTAS debe ser al menos 10\n");
        return 2;
    }
    plataforma::InstalarRespondedor([](const plataforma::Mensaje& m) {
        std::fprintf(stderr, "%s | %s\n", qPrintable(m.titulo), qPrintable(m.texto));
        return m.resultados.value(m.porDefecto);
    });
    QTemporaryDir carpeta;
    const prueba::Instalacion instalacion = prueba::CopiarInstalacion(carpeta.path());
    const QString rutaDesnuda = carpeta.filePath(QStringLiteral("desnuda.PJQ"));
    if (!QFile::copy(instalacion.BaseTienda(), rutaDesnuda)) {
        std::fprintf(stderr, "no se pudo copiar la base de la tienda\n");
        return 1;
    }
    if (!PrepararCuentas(carpeta))
        return 1;
    TDMPrincipal dm;
    if (!dm.Iniciado())
        return 2;
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    for (const QString& tabla : TablasCatalogo())
        CopiarTablaRaw(dm.IBDtbAdmin, dm.IBDtbEstacion, tabla,
                       tabla == QLatin1String("ALMACEN") || tabla == QLatin1String("CAJA")
                           ? QStringLiteral("CODIGO = 1")
                           : QString());
    Catalogo(dm.IBDtbAdmin);
    fb::Database desnuda;
    desnuda.Open(basedatos::ConexionCuenta(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), rutaDesnuda,
                                           QStringLiteral("SYSDBA"), qEnvironmentVariable("ISC_PASSWORD")));
    {
        QStringList tablasTienda = TablasVenta();
        tablasTienda << QStringLiteral("TRANSACCIONES_INVENTARIO") << QStringLiteral("DOCUMENTO_TRANSACCION");
        PrepararDesnuda(desnuda, tablasTienda);
    }
    prueba::RegistrosCaja registros;
    registros.Preparar(u'A');

    TCapturaVenta captura;
    captura.Crear();
    captura.AgregarEncabezado();
    TGrabacionDocumento grabacion(captura, registros.Contexto(dm));
    QRandomGenerator azar(45);
    LadoDesnudo desnudo(dm, desnuda);
    // The two in turn, so that both meet tables of the same size.
    std::vector<double> msGuardar, msDesnudo;
    QElapsedTimer reloj;
    for (int i = 0; i < ventas; ++i) {
        prueba::GenerarVenta(captura, registros.Venta, QStringLiteral("0"), 10, azar);
        reloj.start();
        if (!grabacion.Grabar(u'S')) {
            std::fprintf(stderr, "venta %d: %s\n", i, qPrintable(grabacion.Error()));
            return 1;
        }
        msGuardar.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        const QString n = grabacion.NumeroFinal();
        desnudo.Leer(n);
        reloj.start();
        desnudo.Escribir(n);
        msDesnudo.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        if (desnudo.Movimientos() != 10) {
            std::fprintf(stderr, "venta %d: %zu movimientos de inventario en vez de 10\n", i, desnudo.Movimientos());
            return 1;
        }
    }
    Informe(ventas, msGuardar, msDesnudo);
    return 0;
}
