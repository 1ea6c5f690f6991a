/*
 * Builds the text of one EXECUTE BLOCK per table copy and runs it in the target database, which
 * fetches the rows itself from the source. TransferirTabla works out the source's address, decides
 * whether CLIENTE comes from the bonus procedure, has TextoTransferencia write the block and binds
 * its parameters. The text and the binding must agree on names: each value of the condition is
 * declared in the block under the QVP_ name that TransferirTabla later binds. The copy runs in the
 * caller's transaction, or in one opened and committed here when none is given.
 */
#include "till/transfer/TransferirTabla.h"

#include "common/BloqueTransferencia.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/transfer/ColumnasTransferencia.h"

#include <QRegularExpression>

#include <memory>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool Es(const QString& texto, const char* valor) { return texto == QLatin1String(valor); }

// The block's own parameter for a value of the condition.
QString ParametroCondicion(const QString& nombre) { return QStringLiteral("QVP_") + nombre; }

QString TipoParametro(const QVariant& valor) {
    switch (valor.typeId()) {
    // Dialect 1 knows no BIGINT: codes are integers, anything larger a double.
    case QMetaType::Int:
    case QMetaType::Short: return QStringLiteral("INTEGER");
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double: return QStringLiteral("DOUBLE PRECISION");
    case QMetaType::QDate:
    case QMetaType::QDateTime: return QStringLiteral("TIMESTAMP");
    default: return QStringLiteral("VARCHAR(1000)");
    }
}

// The condition with each :NAME turned into the block's own parameter.
QString CondicionEnBloque(const TCondicionTransferencia& condicion) {
    QString texto = condicion.texto;
    // Turns "CODIGO = :CODIGO" into "CODIGO = :QVP_CODIGO", since in the block a plain :CODIGO is
    // the value of the row just read. The \b keeps CODIGO from matching the start of a longer name
    // such as :CODIGO2, and a name already replaced is not matched again because the colon no
    // longer stands right before it.
    for (const auto& [nombre, valor] : condicion.valores)
        texto.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(nombre)), u':' + ParametroCondicion(nombre));
    return texto;
}

// Drops the trailing separator: "A, B, " becomes "A, B".
QString Corte(const QString& lista) { return lista.left(lista.lastIndexOf(u',')); }

// The upsert of the three tables that a new copy of the day may find there.
struct Reemplazo {
    const char* tabla;
    // Column counted to see whether the row exists. It also appears in donde, so a matching row
    // has it filled and COUNT, which skips nulls, does count it.
    const char* cuenta;
    // Key of the row, used both for the count and for the WHERE of the update, so both see the
    // same rows.
    const char* donde;
    const char* actualizacion;
};

const Reemplazo kReemplazos[] = {
    {"FEL_CONTROL_DOCS", "NUMERO_FACTURA", "NUMERO_FACTURA =:NUMERO_FACTURA AND TIPO_FACTURA =:TIPO_FACTURA",
     "FCD_ENVIO =:FCD_ENVIO, FCD_RESPUESTA =:FCD_RESPUESTA, FCD_APROBADO =:FCD_APROBADO"},
    {"CARTERAM", "CAM_NUMERO_FACTURA",
     "CAM_TIPO_FACTURA =:CAM_TIPO_FACTURA AND CAM_NUMERO_FACTURA =:CAM_NUMERO_FACTURA AND CAM_FECHA_FACTURA "
     "=:CAM_FECHA_FACTURA",
     "CAM_TIPO_FACTURA =:CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA =:CAM_NUMERO_FACTURA, CAM_FECHA_FACTURA "
     "=:CAM_FECHA_FACTURA, CAM_IDENTIDAD =:CAM_IDENTIDAD, CAM_VR_TOTAL_FACTURA =:CAM_VR_TOTAL_FACTURA, "
     "CAM_VR_CUOTA_INICIAL =:CAM_VR_CUOTA_INICIAL, CAM_VR_FINACIACION_SINT =:CAM_VR_FINACIACION_SINT, "
     "CAM_VR_TOTAL_INT =:CAM_VR_TOTAL_INT, CAM_VR_PAGAR =:CAM_VR_PAGAR, CAM_ALMACEN =:CAM_ALMACEN, CAM_CAJA "
     "=:CAM_CAJA, CAM_TURNO =:CAM_TURNO, CAM_USUARIO =:CAM_USUARIO"},
    {"CARTERAD", "CAD_NUMERO_FACTURA",
     "CAD_TIPO_FACTURA =:CAD_TIPO_FACTURA AND CAD_NUMERO_FACTURA =:CAD_NUMERO_FACTURA AND CAD_CUOTA =:CAD_CUOTA",
     "CAD_TIPO_FACTURA =:CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA =:CAD_NUMERO_FACTURA, CAD_IDENTIDAD "
     "=:CAD_IDENTIDAD, CAD_CUOTA =:CAD_CUOTA, CAD_FECHA_VENCIMIENTO =:CAD_FECHA_VENCIMIENTO, CAD_VR_SINT "
     "=:CAD_VR_SINT, CAD_POR_INTCTE =:CAD_POR_INTCTE, CAD_VR_INTCTE =:CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA "
     "=:CAD_VR_TOTAL_CUOTA, CAD_ESTADO =:CAD_ESTADO, CAD_ALMACEN =:CAD_ALMACEN, CAD_CAJA =:CAD_CAJA, CAD_TURNO "
     "=:CAD_TURNO, CAD_USUARIO =:CAD_USUARIO"},
};

const Reemplazo* ReemplazoDe(const QString& tabla) {
    for (const Reemplazo& r : kReemplazos)
        if (tabla == QLatin1String(r.tabla))
            return &r;
    return nullptr;
}

// The step of mode "R" for one direction: the first row takes the number,
// the later ones share it.
QString NumeroDocumento(const char* comparacion, const char* hay, const char* tipo, const char* guardado) {
    // %2 is a flag and %4 the kept number, both declared outside the row loop. For quantities -2
    // and -1 the first row sets HAY_ENTRADA to 1, draws the number and stores it in DOC_ENTRADA;
    // the second finds the flag set and copies it.
    return QStringLiteral(
               "        IF (:CANTIDAD %1 0) THEN\n"
               "        BEGIN\n"
               "          IF (%2 = 0) THEN\n"
               "          BEGIN\n"
               "            %2 = 1;\n"
               "            SELECT DOCUMENTO FROM RETORNA_CONSECUTIVO('%3') INTO :DOCUMENTO;\n"
               "            %4 = :DOCUMENTO;\n"
               "          END\n"
               "          ELSE\n"
               "            DOCUMENTO = :%4;\n"
               "        END\n")
        .arg(QLatin1String(comparacion), QLatin1String(hay), QLatin1String(tipo), QLatin1String(guardado));
}

// CALCULO_BONO of the source's first store, "N" when empty.
QString CalculoBono(fb::Database& origen) {
    fb::Transaction tr(origen, fb::Transaction::Modo::SoloLectura);
    fb::Query q(origen, tr, QStringLiteral("SELECT CALCULO_BONO\nFROM ALMACEN"));
    q.ExecQuery();
    const QString valor = q.Eof() ? QString() : q.FieldByName(QStringLiteral("CALCULO_BONO")).AsString().trimmed();
    return valor.isEmpty() ? QStringLiteral("N") : valor;
}

}  // namespace

TCondicionTransferencia CondicionCodigo(qint32 codigo) {
    return {QStringLiteral("CODIGO = :CODIGO"), {{QStringLiteral("CODIGO"), codigo}}};
}

QString DireccionIPLocal() {
    const QString fija = qEnvironmentVariable("QUORVI_IP_LOCAL").trimmed();
    if (!fija.isEmpty())
        return fija;
    char nombre[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the name even if it
    // is cut.
    if (gethostname(nombre, sizeof nombre - 1) != 0)
        return QStringLiteral("LocalHost");
    addrinfo pista = {};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    pista.ai_family = AF_INET;
    addrinfo* lista = nullptr;
    if (getaddrinfo(nombre, nullptr, &pista, &lista) != 0 || !lista)
        return QStringLiteral("LocalHost");
    char texto[INET_ADDRSTRLEN] = {};
    const auto* ip = reinterpret_cast<const sockaddr_in*>(lista->ai_addr);
    const bool bien = inet_ntop(AF_INET, &ip->sin_addr, texto, sizeof texto) != nullptr;
    freeaddrinfo(lista);
    return bien ? QString::fromLatin1(texto) : QStringLiteral("LocalHost");
}

QString DireccionOrigen(const fb::Database& origen, qint16 tipo) {
    const QString nombre = origen.DatosConexion().ruta;
    if (tipo != 2)
        return nombre;
    QString direccion = DireccionIPLocal();
    // The ":/x" adds a dummy path so that the server setting can be parsed as a full database
    // address; just its port is used.
    const int puerto = plataforma::LeerDireccion(plataforma::ServidorLocal() + QStringLiteral(":/x")).Puerto();
    // A port of 0 is treated like 3050, Firebird's default, and left out; with 3051 the address
    // gets "/3051" before the colon.
    if (puerto != 0 && puerto != 3050)
        direccion += u'/' + QString::number(puerto);
    return direccion + u':' + plataforma::LeerDireccion(nombre).archivo;
}

bool ClienteDesdeBono(fb::Database& origen, qint16 tipo) {
    // The name is tested first, so a source with HT in its last 12 characters is never asked for
    // CALCULO_BONO.
    return !DireccionOrigen(origen, tipo).right(12).contains(QLatin1String("HT")) &&
           CalculoBono(origen) == QLatin1String("S");
}

QString TextoTransferencia(const QString& tabla, const TCondicionTransferencia& condicion, const QString& modo,
                           bool bono, const QDate& inicioMes, const QDate& finMes) {
    const std::vector<TColumnaTransferencia> columnas = ColumnasTransferencia(tabla, modo);
    QString seleccion, insercion, valores, actualizacion;
    for (const TColumnaTransferencia& c : columnas) {
        seleccion += c.nombre + QStringLiteral(", ");
        insercion += c.nombre + QStringLiteral(", ");
        valores += u':' + c.nombre + QStringLiteral(", ");
        actualizacion += c.nombre + QStringLiteral("=:") + c.nombre + QStringLiteral(", ");
    }
    const bool esCaja = Es(tabla, "CAJA");
    const QString fuente =
        bono ? QStringLiteral("CLIENTE_SALDO_DESCUENTO('%1', '%2')")
                   .arg(inicioMes.toString(QStringLiteral("yyyy-MM-dd")), finMes.toString(QStringLiteral("yyyy-MM-dd")))
             : tabla;
    QString select = QStringLiteral("SELECT ") + Corte(seleccion) + QStringLiteral(" FROM ") + fuente;
    // The select keeps the plain :NAME, because its values are handed over by name through
    // entradas when the source runs it.
    if (esCaja && !condicion.texto.trimmed().isEmpty())
        select += QStringLiteral(" WHERE ") + condicion.texto;

    QString escritura;
    if (Es(modo, "A")) {
        escritura = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + Corte(actualizacion);
        // The till's own row only: the station's table may hold others.
        if (esCaja && !condicion.texto.trimmed().isEmpty())
            escritura += QStringLiteral(" WHERE ") + CondicionEnBloque(condicion);
    } else if (Es(modo, "R")) {
        // insercion and valores keep their trailing comma here, so DOCUMENTO simply follows as the
        // last column and value.
        escritura =
            QStringLiteral("INSERT INTO %1 (%2 DOCUMENTO) VALUES(%3 :DOCUMENTO)").arg(tabla, insercion, valores);
    } else {
        escritura = QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(tabla, Corte(insercion), Corte(valores));
    }
    const QString nulos = ReemplazosNulos(columnas, true);
    const Reemplazo* reemplazo = ReemplazoDe(tabla);

    QString cabecera;
    QString entradas;
    for (const auto& [nombre, valor] : condicion.valores) {
        const QString p = ParametroCondicion(nombre);
        // Every value is declared, for CODIGO as ", QVP_CODIGO INTEGER = :QVP_CODIGO", even when
        // the table does not use the condition, since TransferirTabla binds them all.
        cabecera += QStringLiteral(", %1 %2 = :%1").arg(p, TipoParametro(valor));
        // Passed on to the source's select only for CAJA, the one table whose select can carry the
        // condition: "CODIGO := :QVP_CODIGO".
        if (esCaja)
            entradas += (entradas.isEmpty() ? QString() : QStringLiteral(", ")) + nombre + QStringLiteral(" := :") + p;
    }

    QString b = CabeceraBloqueCopia(columnas, cabecera);
    if (Es(modo, "C"))
        b += QStringLiteral("DECLARE VARIABLE EXISTE INTEGER;\n");
    if (Es(modo, "R"))
        b += QStringLiteral(
            "DECLARE VARIABLE DOCUMENTO VARCHAR(12);\nDECLARE VARIABLE DOC_ENTRADA VARCHAR(12);\n"
            "DECLARE VARIABLE DOC_SALIDA VARCHAR(12);\nDECLARE VARIABLE HAY_ENTRADA SMALLINT = 0;\n"
            "DECLARE VARIABLE HAY_SALIDA SMALLINT = 0;\n");
    if (reemplazo)
        b += QStringLiteral("DECLARE VARIABLE EXISTE_DOC INTEGER;\n");
    b += LecturaBloqueCopia(select, columnas, basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Administrador),
                            entradas);
    // Opens an IF that holds the insert; the matching END comes after the write. A row already
    // present is left as it is.
    if (Es(modo, "C"))
        b += QStringLiteral(
                 "      SELECT COUNT(IDENTIFICACION)\n      FROM %1\n      WHERE IDENTIFICACION =:IDENTIFICACION\n"
                 "      INTO:EXISTE;\n      IF(:EXISTE = 0) THEN\n      BEGIN\n")
                 .arg(tabla);
    // DOCUMENTO is cleared on each row because block variables keep their value through the loop;
    // otherwise a row of quantity 0 would repeat the number of the row before.
    if (Es(modo, "R"))
        b += QStringLiteral("      DOCUMENTO = '';\n      IF (DOCUMENTO = '') THEN\n      BEGIN\n") +
             NumeroDocumento("<", "HAY_ENTRADA", "EC  ", "DOC_ENTRADA") +
             NumeroDocumento(">", "HAY_SALIDA", "SC  ", "DOC_SALIDA") + QStringLiteral("      END\n");
    if (reemplazo)
        b += QStringLiteral(
                 "      SELECT COUNT(%1)\n      FROM %2\n      WHERE %3\n      INTO:EXISTE_DOC;\n"
                 "      IF(:EXISTE_DOC = 0) THEN\n      BEGIN\n")
                 .arg(QLatin1String(reemplazo->cuenta), tabla, QLatin1String(reemplazo->donde));
    b += QStringLiteral("        ") + nulos + QStringLiteral("\n        ") + escritura + QStringLiteral(";\n");
    if (Es(modo, "C"))
        b += QStringLiteral("      END\n");
    // The other branch needs the null replacement again, since the one above runs just in the
    // insert branch.
    if (reemplazo)
        b += QStringLiteral("      END\n      ELSE IF(:EXISTE_DOC > 0) THEN\n      BEGIN\n        ") + nulos +
             QStringLiteral("\n        UPDATE %1 SET %2\n        WHERE %3;\n      END\n")
                 .arg(tabla, QLatin1String(reemplazo->actualizacion), QLatin1String(reemplazo->donde));
    // Closes the row loop and the block, both opened by the text from CabeceraBloqueCopia and
    // LecturaBloqueCopia.
    b += QStringLiteral("    END\nEND");
    return b;
}

void TransferirTabla(fb::Database& origen, fb::Database& destino, const QString& tabla, qint16 tipo,
                     const TCondicionTransferencia& condicion, const QString& modo, fb::Transaction* transaccion) {
    if (ColumnasTransferencia(tabla, modo).empty())
        throw ErrorTransferencia(kErrorHaciaCaja +
                                 QStringLiteral("La tabla %1 no tiene lista de columnas para transferir.").arg(tabla));
    try {
        const QString fuente = DireccionOrigen(origen, tipo);
        const bool bono = Es(tabla, "CLIENTE") && !Es(modo, "C") && ClienteDesdeBono(origen, tipo);
        const QDate hoy = plataforma::Hoy();
        const QDate inicio(hoy.year(), hoy.month(), 1);
        // The last day of the month comes from stepping a month ahead and a day back: 1 April goes
        // to 1 May, then 30 April.
        const QString texto = TextoTransferencia(tabla, condicion, modo, bono, inicio, inicio.addMonths(1).addDays(-1));

        // Declared before q, so on an exception the query is destroyed first and its transaction
        // after it.
        std::unique_ptr<fb::Transaction> propia;
        if (!transaccion) {
            propia = std::make_unique<fb::Transaction>(destino);
            transaccion = propia.get();
        }
        fb::Query q(destino, *transaccion, texto);
        EnlazarFuenteCopia(q, fuente, basedatos::ClaveAdministrador());
        for (const auto& [nombre, valor] : condicion.valores)
            q.ParamByName(ParametroCondicion(nombre)) = valor;
        // The whole copy happens in this one execution, so an error on any row ends the block and
        // undoes what it wrote.
        q.ExecQuery();
        q.Close();
        if (propia)
            propia->Commit();
    } catch (const plataforma::Error& e) {
        // A transaction of its own is rolled back as it goes.
        throw ErrorTransferencia(kErrorHaciaCaja + e.Mensaje());
    }
}
