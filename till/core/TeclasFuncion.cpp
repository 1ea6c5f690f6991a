#include "till/core/TeclasFuncion.h"

#include "platform/TeclasVirtuales.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QScopeGuard>

bool BuscarFuncionTecla(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& funcion, QChar fuente) {
    funcion = 0;
    if (plataforma::EsTeclaModificadora(tecla))
        return false;
    fb::Query& q = fuente == u'L' ? DMPrincipal->IBSqlFunXTecE : DMPrincipal->IBSqlFunXTecA;
    TParTransaccion par(q.TR());
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("Select Codigo From FuncionxTecla Where Tecla_Combinacion = :Combinacion And "
                       "Tecla_Principal = :Principal"));
    q.ParamByName(QStringLiteral("Combinacion")).SetInteger(plataforma::CombinacionTecla(modificadores));
    q.ParamByName(QStringLiteral("Principal")).SetInteger(tecla);
    q.ExecQuery();
    if (q.Eof())
        return false;
    funcion = qint16(q.FieldAt(0).AsInteger());
    return true;
}

void BuscarTeclaFuncion(qint16 funcion, qint32& combinacion, qint32& tecla) {
    combinacion = 0;
    tecla = 0;
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select tecla_combinacion,tecla_principal  from funcionxtecla where codigo = :codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(funcion);
    q.ExecQuery();
    if (q.Eof())
        return;
    tecla = q.FieldByName(QStringLiteral("TECLA_PRINCIPAL")).AsInteger();
    combinacion = q.FieldByName(QStringLiteral("TECLA_COMBINACION")).AsInteger();
}

QString NombreTeclaFuncion(qint16 funcion) {
    qint32 combinacion = 0, tecla = 0;
    BuscarTeclaFuncion(funcion, combinacion, tecla);
    return plataforma::NombreTecla(combinacion, tecla);
}

void LeerListaFunciones(datos::TClientDataSet& lista, qint16 clase) {
    using namespace datos;
    lista.Close();
    lista.ClearFields();
    lista.Name = QStringLiteral("IBQyFunciones");
    lista.AddField(QStringLiteral("Codigo"), ftInteger);
    lista.AddField(QStringLiteral("DESCRIPCION_FUNCION"), ftString, 60);
    lista.AddField(QStringLiteral("TECLA_COMBINACION"), ftSmallint);
    lista.AddField(QStringLiteral("TECLA_PRINCIPAL"), ftSmallint);
    lista.AddField(QStringLiteral("DescripcionCompleta"), ftString, 30);
    lista.CreateDataSet();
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
    lista.First();
}
