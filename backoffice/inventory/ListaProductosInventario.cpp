/*
 * Fills the product picker's table and reads one product's characteristics, each with a single
 * query. CargarProductosInventario rebuilds the table, loads it and sorts it by what
 * ColumnaBusqueda returns, so the program-wide CampoBusqueda has to be set before the load for the
 * order to follow it. LeerCaracteristicas does not touch that table and needs only the product's
 * two codes.
 */
#include "backoffice/inventory/ListaProductosInventario.h"

QString CampoBusqueda;

QString ColumnaBusqueda() { return CampoBusqueda.isEmpty() ? QStringLiteral("NOMBRE") : CampoBusqueda; }

void CargarProductosInventario(fb::Transaction& tr, datos::TClientDataSet& lista) {
    using namespace datos;
    lista.Close();
    lista.ClearFields();
    lista.AddField(QStringLiteral("CODIGO"), ftInteger);
    lista.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    lista.AddField(QStringLiteral("NOMBRE"), ftString, 256);
    lista.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    lista.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    lista.AddField(QStringLiteral("TARIFA_IVA"), ftFloat);
    lista.AddField(QStringLiteral("TOPE_MINIMO"), ftFloat);
    lista.AddField(QStringLiteral("TOPE_MAXIMO"), ftFloat);
    lista.AddField(QStringLiteral("PUNTO_REORDEN"), ftFloat);
    lista.AddField(QStringLiteral("CODIGO_UNIDAD"), ftInteger);
    lista.AddField(QStringLiteral("NOMBRE_UNIDAD"), ftString, 40);
    lista.AddField(QStringLiteral("CLASIFICACION"), ftString, 40);
    lista.AddField(QStringLiteral("PESO"), ftFloat);
    lista.AddField(QStringLiteral("PESABLE"), ftString, 1);
    lista.CreateDataSet();
    // The join makes SUBCODIGO and CODIGO_UNIDAD equal in each row and drops a product whose
    // SUBCODIGO has no row in UNIDAD.
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("SELECT PD.CODIGO , PD.SUBCODIGO, PD.NOMBRE, PD.CODIGO_BARRAS, PD.REFERENCIA, TARIFA_IVA, "
                       "PD.TOPE_MINIMO, PD.TOPE_MAXIMO, PD.PUNTO_REORDEN, UN.CODIGO CODIGO_UNIDAD, "
                       "UN.NOMBRE NOMBRE_UNIDAD,PD.CLASIFICACION, PD.PESO, PD.PESABLE "
                       "FROM PRODUCTO PD, UNIDAD UN WHERE PD.SUBCODIGO = UN.CODIGO AND PD.TIPO = 'N'"));
    q.ExecQuery();
    lista.CargarConsulta(q);
    q.Close();
    // Each index bears its field's name because SetIndexName below is given a column name. A new
    // value for CampoBusqueda therefore needs an index of that name here.
    lista.AddIndex(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), ixCaseInsensitive);
    lista.AddIndex(QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), ixCaseInsensitive);
    lista.AddIndex(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CODIGO_BARRAS"), ixCaseInsensitive);
    lista.SetIndexName(ColumnaBusqueda());
    lista.First();
}

TCaracteristicasProducto LeerCaracteristicas(fb::Transaction& tr, qint64 codigo, qint64 subcodigo) {
    TCaracteristicasProducto c;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT pro.car1, pro.car2, pro.car3, pro.car4, pro.car5, pro.car6, pro.car7, pro.car8, "
                               "pro.car9, pro.car10, cla.nom_car1,cla.nom_car2,cla.nom_car3,cla.nom_car4,cla.nom_car5,"
                               "cla.nom_car6,cla.nom_car7,cla.nom_car8,cla.nom_car9,cla.nom_car10 FROM producto pro "
                               "inner join clasificacion cla on (pro.clasificacion = cla.codigo) "
                               "where pro.codigo = :codigo and pro.subcodigo = :subcodigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("subcodigo")).SetInteger(subcodigo);
    q.ExecQuery();
    // Ten rounds are made even when the product is not found, so the three lists have ten entries
    // each and share positions: CAR3 and NOM_CAR3 both land at index 2. Without a row the texts
    // are empty and Visible is false.
    for (int i = 1; i <= 10; ++i) {
        const bool fila = !q.Eof();
        const QString n = QString::number(i);
        c.Valores << (fila ? q.FieldByName(QStringLiteral("CAR") + n).AsString().trimmed() : QString());
        // Only a null name hides a characteristic; a name that is empty but not null stays
        // visible.
        const bool conNombre = fila && !q.FieldByName(QStringLiteral("NOM_CAR") + n).IsNull();
        c.Nombres << (conNombre ? q.FieldByName(QStringLiteral("NOM_CAR") + n).AsString().trimmed() : QString());
        c.Visible << conNombre;
    }
    q.Close();
    return c;
}
