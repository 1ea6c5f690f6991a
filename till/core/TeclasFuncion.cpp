/*
 * Answers which function a key starts and which key a function has, from two in-memory tables, one
 * per database. Teclas fills a table on its first use and afterwards returns it without a query,
 * until OlvidarTeclasFuncion empties both. Each table is indexed by key and by code, so both
 * directions are hash look-ups. LeerListaFunciones stays outside these tables and queries the
 * station file at each call.
 */
#include "till/core/TeclasFuncion.h"

#include "platform/TeclasVirtuales.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QHash>
#include <QScopeGuard>

namespace {

// One database's FUNCIONXTECLA as read at its first look-up.
struct TTablaTeclas {
    struct Fila {
        qint32 combinacion = 0;
        qint32 tecla = 0;
        QString estado;
    };
    // Tells a table that was read and had no rows from one not read yet.
    bool leida = false;
    // (modifier code, main key) of the rows that have both: the code of the
    // first such row in the table's order, as the engine's scan met it.
    QHash<qint64, qint16> porTecla;
    // A later row with the same code replaces the earlier one here, whereas porTecla keeps the
    // first.
    QHash<qint32, Fila> porCodigo;
};

// The till runs one session at a time on its one thread.
TTablaTeclas teclasEstacion;
TTablaTeclas teclasTienda;

// The modifier fills the high 32 bits and the key the low 32: Ctrl (1) with key 65 gives
// 4294967361. The cast to quint32 keeps a negative key from spilling into the modifier's half.
qint64 ClaveTecla(qint32 combinacion, qint32 tecla) { return (qint64(combinacion) << 32) | quint32(tecla); }

// The bindings of the station file (estacion) or of the store database.
const TTablaTeclas& Teclas(bool estacion) {
    TTablaTeclas& tabla = estacion ? teclasEstacion : teclasTienda;
    if (tabla.leida)
        return tabla;
    fb::Query& q = estacion ? DMPrincipal->IBSqlFunXTecE : DMPrincipal->IBSqlFunXTecA;
    TParTransaccion par(q.TR());
    // Declared after par, so it is destroyed first: the query is closed before the transaction is
    // ended, also when reading throws.
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // ESTADO is read from the station file only: the store's is the back
    // office's and no look-up asks for it.
    q.SetSQL(estacion ? QStringLiteral("Select Codigo, Tecla_Combinacion, Tecla_Principal, Estado From FuncionxTecla")
                      : QStringLiteral("Select Codigo, Tecla_Combinacion, Tecla_Principal From FuncionxTecla"));
    // Rows go into a local table that replaces the kept one only when complete; an error midway
    // leaves leida false and the next look-up reads again.
    TTablaTeclas leida;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const qint32 codigo = q.FieldAt(0).AsInteger();
        const fb::Field combinacion = q.FieldAt(1), tecla = q.FieldAt(2);
        TTablaTeclas::Fila fila{combinacion.AsInteger(), tecla.AsInteger(),
                                estacion ? q.FieldAt(3).AsString().trimmed() : QString()};
        // A null key matches no key pressed.
        const qint64 clave = ClaveTecla(fila.combinacion, fila.tecla);
        if (!combinacion.IsNull() && !tecla.IsNull() && !leida.porTecla.contains(clave))
            leida.porTecla.insert(clave, qint16(codigo));
        // The row is moved away here, so the key had to be computed from it before.
        leida.porCodigo.insert(codigo, std::move(fila));
    }
    leida.leida = true;
    tabla = std::move(leida);
    return tabla;
}

}  // namespace

bool BuscarFuncionTecla(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& funcion, QChar fuente) {
    funcion = 0;
    // Tested before Teclas, so that pressing Shift alone doesn't cause the first read.
    if (plataforma::EsTeclaModificadora(tecla))
        return false;
    const TTablaTeclas& tabla = Teclas(fuente == u'L');
    const auto it = tabla.porTecla.constFind(ClaveTecla(plataforma::CombinacionTecla(modificadores), tecla));
    if (it == tabla.porTecla.cend())
        return false;
    funcion = *it;
    return true;
}

void BuscarTeclaFuncion(qint16 funcion, qint32& combinacion, qint32& tecla) {
    combinacion = 0;
    tecla = 0;
    const TTablaTeclas& tabla = Teclas(true);
    const auto it = tabla.porCodigo.constFind(funcion);
    if (it == tabla.porCodigo.cend())
        return;
    combinacion = it->combinacion;
    tecla = it->tecla;
}

// A code without a row yields a default Fila, whose estado is empty.
QString EstadoFuncion(qint32 funcion) { return Teclas(true).porCodigo.value(funcion).estado; }

// Assigning empty tables resets leida as well, which is what makes the next look-up query. A
// reference got from Teclas earlier would then show an empty table, so don't hold one across this
// call.
void OlvidarTeclasFuncion() {
    teclasEstacion = {};
    teclasTienda = {};
}

QString NombreTeclaFuncion(qint16 funcion) {
    qint32 combinacion = 0, tecla = 0;
    // With nothing bound both numbers stay 0, and that pair is what NombreTecla receives.
    BuscarTeclaFuncion(funcion, combinacion, tecla);
    return plataforma::NombreTecla(combinacion, tecla);
}

void LeerListaFunciones(datos::TClientDataSet& lista, qint16 clase) {
    using namespace datos;
    // The fields are defined from scratch each time, so the same data set can be filled again for
    // another clase.
    lista.Close();
    lista.ClearFields();
    lista.Name = QStringLiteral("IBQyFunciones");
    lista.AddField(QStringLiteral("Codigo"), ftInteger);
    lista.AddField(QStringLiteral("DESCRIPCION_FUNCION"), ftString, 60);
    lista.AddField(QStringLiteral("TECLA_COMBINACION"), ftSmallint);
    lista.AddField(QStringLiteral("TECLA_PRINCIPAL"), ftSmallint);
    lista.AddField(QStringLiteral("DescripcionCompleta"), ftString, 30);
    lista.CreateDataSet();
    // Declared before the query, so the query is destroyed first and the transaction ends after
    // it.
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                QStringLiteral("SELECT CODIGO, DESCRIPCION_FUNCION, TECLA_COMBINACION, TECLA_PRINCIPAL FROM "
                               "FUNCIONXTECLA WHERE DESCRIPCION_FUNCION IS NOT NULL AND (CLASE = 3 OR CLASE = "
                               ":CLASE) AND ESTADO = 'A' ORDER BY DESCRIPCION_FUNCION"));
    q.ParamByName(QStringLiteral("CLASE")).SetInteger(clase);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const qint32 combinacion = q.FieldAt(2).AsInteger(), tecla = q.FieldAt(3).AsInteger();
        lista.Append();
        lista.FieldByName(QStringLiteral("Codigo")).SetAsInteger(q.FieldAt(0).AsInteger());
        lista.FieldByName(QStringLiteral("DESCRIPCION_FUNCION")).SetAsString(q.FieldAt(1).AsString());
        lista.FieldByName(QStringLiteral("TECLA_COMBINACION")).SetAsInteger(combinacion);
        lista.FieldByName(QStringLiteral("TECLA_PRINCIPAL")).SetAsInteger(tecla);
        lista.FieldByName(QStringLiteral("DescripcionCompleta"))
            .SetAsString(plataforma::NombreTecla(combinacion, tecla));
        lista.Post();
    }
    // Appending leaves the cursor on the last row; the list should open at its top.
    lista.First();
}
