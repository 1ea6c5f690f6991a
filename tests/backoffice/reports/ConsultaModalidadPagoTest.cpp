// The data of the sales summary by payment mode on a copy of the shared store
// with the sales of VentasModalidad.h, the texts of its coded columns, the
// list of stores it passes on, and the query grid's model of groups with its
// footers, exported group by group.
#include "backoffice/reports/ConsultaModalidadPago.h"
#include "backoffice/reports/ModeloConsulta.h"
#include "printing/ExportacionGrilla.h"
#include "tests/backoffice/reports/VentasModalidad.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace {

// The fallback depends on the function, not only on the code: an unknown card type gives
// "(Vacio)", while an empty one in the analysis gives "Otros Pagos". A null state must not be read
// as state 0, hence the QVariant. The expected texts are decoded as UTF-8 because some carry
// accents.
TEST(TextosModalidadPago, ColumnasCodificadas) {
    struct Caso {
        const char* nombre;
        QString obtenido;
        const char* esperado;
    } casos[] = {
        {"tarjeta_T", NombreTipoTarjeta(QStringLiteral("T")), "Maestro"},
        {"tarjeta_V", NombreTipoTarjeta(QStringLiteral("V")), "VISA"},
        {"tarjeta_otra", NombreTipoTarjeta(QStringLiteral("X")), "(Vacio)"},
        {"analisis_D", NombreTipoTarjetaAnalisis(QStringLiteral("D")), "Dinners Club"},
        {"analisis_vacia", NombreTipoTarjetaAnalisis(QString()), "Otros Pagos"},
        {"entidad_T", NombreTipoEntidad(QStringLiteral("T")), "Administrador de tarjetas"},
        {"entidad_vacia", NombreTipoEntidad(QString()), "(Vacio)"},
        {"entidad_analisis", TipoEntidadAnalisis(QString()), "Crédito personal y efectivo"},
        {"clase_D", NombreClaseTarjeta(QStringLiteral("D")), "Débito"},
        {"estado_3", EstadoFactura(3), "Anulado"},
        {"estado_nulo", EstadoFactura(QVariant()), "(Sin definir)"},
        {"cliente_F", TipoCliente(QStringLiteral("F")), "Frecuente"},
        {"cliente_vacio", TipoCliente(QString()), "Mostrador"},
        {"cliente_otro", TipoCliente(QStringLiteral("X")), "Mostrador"},
        {"exencion_0", TextoExencionIva(QStringLiteral("0")), "No"},
        {"exencion_1", TextoExencionIva(QStringLiteral("1")), "Si"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtenido, QString::fromUtf8(c.esperado)) << c.nombre;
}

// The discount is a percentage of gross plus tax, rounded to cents, and is granted when the gross
// reaches the threshold. (1000 + 200) at 10% is 120, with the threshold equal to the gross; 1190
// at 7.5% is 89.25; 333.33 at 3% is 9.9999, rounded to 10. A threshold of 5000 over a gross of
// 2000 gives 0.
TEST(TextosModalidadPago, DescuentoBono) {
    struct Caso {
        const char* nombre;
        double bruto, iva, descuento, aPartir, esperado;
    } casos[] = {
        {"desde_igual_al_bruto", 1000, 200, 10, 1000, 120},
        {"desde_menor", 1000, 190, 7.5, 0, 89.25},
        {"redondeo_a_centavos", 333.33, 0, 3, 0, 10},
        {"desde_mayor_que_el_bruto", 2000, 0, 5, 5000, 0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(DescuentoBono(c.bruto, c.iva, c.descuento, c.aPartir), c.esperado) << c.nombre;
}

TEST(ListaAlmacenes, SoloCodigosEnteros) {
    const QStringList codigos = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // The second list holds positions counted from 0, not store codes: 2 and 0 pick "3" and "1".
    // The result comes out as 1,3 although the marks were given the other way round.
    EXPECT_EQ(ListaCodigos(CodigosMarcados(codigos, {QStringLiteral("2"), QStringLiteral("0")})), u"1,3");
    // With nothing marked the list is -1 and not an empty text, because IN () is not valid SQL.
    // The query then runs and finds no store.
    EXPECT_EQ(ListaCodigos(CodigosMarcados(codigos, {})), u"-1");
    EXPECT_EQ(ClausulaAlmacenes({1, 3}), u"WHERE M.ALMACEN IN (1,3)");
    // A code that is not a number never reaches the statement.
    EXPECT_THROW(CodigosMarcados({QStringLiteral("1) OR (1=1")}, {QStringLiteral("0")}), plataforma::Error);
    // Position 7 lies past the three codes, and it raises an error instead of being skipped.
    // Below, a period of one day is valid and only a reversed one is refused.
    EXPECT_THROW(CodigosMarcados(codigos, {QStringLiteral("7")}), plataforma::Error);
    EXPECT_TRUE(FechasConsultaValidas(QDate(2024, 6, 10), QDate(2024, 6, 10)));
    EXPECT_FALSE(FechasConsultaValidas(QDate(2024, 6, 11), QDate(2024, 6, 10)));
}

class ModalidadPago : public prueba::PruebaConMensajes {
protected:
    // The sales are loaded into the copy before the test's own connection is opened. Each test
    // works on its own file, so changes made by one do not reach another.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/QVADPS01.PJQ"));
        prueba::CargarVentasModalidad(ruta_);
        db_.Open(prueba::ConexionLocal(ruta_));
    }
    // Runs the queries over the two days of the fixture sales, 10 and 11 June 2024; a sale added
    // outside them would not be seen by the tests.
    void Consultar(const QList<int>& almacenes) {
        consulta_.EjecutarConsultas(tr_, {QDate(2024, 6, 10), QDate(2024, 6, 11), almacenes});
    }
    // Walks the data set from the first record, so it moves the cursor and leaves it at the end. A
    // caller that wants a given record must locate it afterwards. Records hidden by a filter are
    // not added.
    static double Suma(datos::TClientDataSet& ds, const QString& campo) {
        double s = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            s += ds.FieldByName(campo).AsFloat();
        return s;
    }
    // Takes the text as displayed, so numbers come with their format, such as "50.00". It moves
    // the cursor in the same way as Suma, and the list keeps the order of the records, which the
    // tests compare as well.
    static QStringList Columna(datos::TClientDataSet& ds, const QString& campo) {
        QStringList s;
        for (ds.First(); !ds.Eof(); ds.Next())
            s << ds.FieldByName(campo).DisplayText();
        return s;
    }
    QString ruta_;
    fb::Database db_;
    // It is bound to db_ in its initializer, so db_ must be declared first; that also makes the
    // transaction go away before the database. At that moment the database is not open yet: SetUp
    // opens it later. Read only is enough, as the tests only query through it.
    fb::Transaction tr_{db_, fb::Transaction::Modo::SoloLectura, fb::Transaction::kSinEspera};
    TConsultaModalidadPago consulta_;
};

TEST_F(ModalidadPago, LineasDePagoDeLosAlmacenesMarcados) {
    Consultar({1, 3});
    // One record for each payment, not for each invoice: six payments against four invoices, since
    // F1-1 and F1-2 were each paid in two ways.
    EXPECT_EQ(consulta_.QryConDetalle.RecordCount(), 6);
    EXPECT_EQ(consulta_.QryConGlobal.RecordCount(), 4);
    consulta_.QryConDetalle.SetFilter(QStringLiteral("MODALIDAD = 'Efectivo'"));
    consulta_.QryConDetalle.SetFiltered(true);
    EXPECT_EQ(Columna(consulta_.QryConDetalle, QStringLiteral("FACTURA")),
              (QStringList{QStringLiteral("F1-1"), QStringLiteral("F3-1")}));
    EXPECT_DOUBLE_EQ(Suma(consulta_.QryConDetalle, QStringLiteral("VALOR")), 1800);
    // The filter must come off first: it leaves only the cash lines, and the one looked for here
    // is the card payment of F1-1.
    consulta_.QryConDetalle.SetFiltered(false);
    // The fields below are read from the current record, so the test stops if the key of invoice
    // and payment mode is not found. The client's name has two spaces here and one in the invoice
    // query, and each is checked as its own query gives it.
    ASSERT_TRUE(consulta_.QryConDetalle.Locate(QStringLiteral("FACTURA;MODALIDAD_PAGO"), {QStringLiteral("F1-1"), 2}));
    EXPECT_EQ(consulta_.QryConDetalle.FieldByName(QStringLiteral("Nombre_tipo_tarjeta")).AsString(), u"Maestro");
    EXPECT_EQ(consulta_.QryConDetalle.FieldByName(QStringLiteral("Nombre_clase_tarjeta")).AsString(), u"Débito");
    EXPECT_EQ(consulta_.QryConDetalle.FieldByName(QStringLiteral("NOMBRE_CLIENTE")).AsString(), u"ANA  ROJAS");
}

// Checks the fields worked out for each invoice. F1-1 earns a voucher discount of 120, and F1-3
// has no client name and counts as "Mostrador".
TEST_F(ModalidadPago, CamposCalculadosDeLasFacturas) {
    Consultar({1});
    datos::TClientDataSet& g = consulta_.QryConGlobal;
    struct Caso {
        const char* factura;
        double bono;
        const char* tipo;
        const char* cliente;
    } casos[] = {
        {"F1-1", 120, "Frecuente", "ANA ROJAS"}, {"F1-2", 0, "Ocasional", "LUIS"}, {"F1-3", 0, "Mostrador", ""}};
    for (const Caso& c : casos) {
        ASSERT_TRUE(g.Locate(QStringLiteral("NUMERO_FACTURA"), {QLatin1String(c.factura)})) << c.factura;
        EXPECT_DOUBLE_EQ(g.FieldByName(QStringLiteral("cDescuentoBono")).AsFloat(), c.bono) << c.factura;
        EXPECT_EQ(g.FieldByName(QStringLiteral("cTipoCliente")).AsString(), QString::fromUtf8(c.tipo)) << c.factura;
        EXPECT_EQ(g.FieldByName(QStringLiteral("NOMBRE_CLIENTE")).AsString(), QLatin1String(c.cliente)) << c.factura;
        EXPECT_EQ(g.FieldByName(QStringLiteral("cEstado")).AsString(), u"Activo");
    }
    ASSERT_TRUE(g.Locate(QStringLiteral("NUMERO_FACTURA"), {QStringLiteral("F1-2")}));
    // The payments of an invoice are spread over columns of a single record: F1-2 has 1600 by
    // credit card and 400 by cheque, 2000 in all.
    EXPECT_DOUBLE_EQ(g.FieldByName(QStringLiteral("TCREDITO")).AsFloat(), 1600);
    EXPECT_DOUBLE_EQ(g.FieldByName(QStringLiteral("CHEQUE")).AsFloat(), 400);
    EXPECT_EQ(g.FieldByName(QStringLiteral("NOMBRE_CAJA")).AsString(), u"CAJA DOS");
    EXPECT_EQ(g.FieldByName(QStringLiteral("NOMBRE_TURNO")).AsString(), u"TARDE");
}

// Two stores are marked but the analysis covers only the first. Its total is 4,000, while the
// payments of both stores add up to 5,000 in the grid's footer.
TEST_F(ModalidadPago, AnalisisDelPrimerAlmacen) {
    Consultar({1, 3});
    EXPECT_EQ(consulta_.AlmacenAnalisis(), 1);
    EXPECT_DOUBLE_EQ(consulta_.TotalAnalisis(), 4000);
    datos::TClientDataSet& a = consulta_.ibSqlAnalisis;
    double suma = 0;
    for (const char* c : {"POR_EFECTIVO", "POR_CHEQUE", "POR_TDEBITO", "POR_TCREDITO", "POR_CREDITO", "POR_BONOS"})
        suma += a.FieldByName(QLatin1String(c)).AsFloat();
    EXPECT_DOUBLE_EQ(suma, 100);
    EXPECT_EQ(consulta_.ibqryResumenGrafico.RecordCount(), 5);
    EXPECT_NEAR(Suma(consulta_.ibqryResumenGrafico, QStringLiteral("cPorcentaje")), 100, 1e-9);
    // "Otros Pagos" comes twice because two separate records get the same fallback name; they are
    // not merged. The analysis writes "Visa", unlike the "VISA" of NombreTipoTarjeta.
    EXPECT_EQ(Columna(consulta_.ibqryAnalisisClaseTarjeta, QStringLiteral("cNombreTipo")),
              (QStringList{QStringLiteral("Otros Pagos"), QStringLiteral("Otros Pagos"), QStringLiteral("Maestro"),
                           QStringLiteral("Visa")}));
    EXPECT_NEAR(Suma(consulta_.ibqryAnalisisEntidad, QStringLiteral("cPorcentaje")), 100, 1e-9);
    EXPECT_EQ(Columna(consulta_.ibqryAnalisisTipo, QStringLiteral("cTipoEntidad")),
              (QStringList{QStringLiteral("Crédito personal y efectivo"), QStringLiteral("Banco"),
                           QStringLiteral("Administrador de tarjetas")}));
}

// The till, shift and customer-type shares divided by the net of all marked
// stores while covering the first one, so they added up to less than 100.
TEST_F(ModalidadPago, ParticipacionesSumanCienConVariosAlmacenes) {
    // Store 3 is marked on purpose. Dividing the 4,000 of store 1 by the 5,000 of both would give
    // shares adding up to 80; over its own net the two tills have 50.00 each.
    Consultar({1, 3});
    for (datos::TClientDataSet* ds : {&consulta_.ibqryCajas, &consulta_.ibqryTurno, &consulta_.ibqClientes})
        EXPECT_NEAR(Suma(*ds, QStringLiteral("cPorcentaje")), 100, 1e-9) << ds->Name.toStdString();
    EXPECT_EQ(Columna(consulta_.ibqryCajas, QStringLiteral("cPorcentaje")),
              (QStringList{QStringLiteral("50.00"), QStringLiteral("50.00")}));
    EXPECT_EQ(Columna(consulta_.ibqClientes, QStringLiteral("cNombreTipo")),
              (QStringList{QStringLiteral("Mostrador"), QStringLiteral("Frecuente"), QStringLiteral("Ocasional")}));
}

TEST_F(ModalidadPago, SinVentasLosAnalisisQuedanVacios) {
    // A period without sales leaves store 0 for the analysis, which means that none was chosen,
    // and its data sets have no records.
    consulta_.EjecutarConsultas(tr_, {QDate(2020, 1, 1), QDate(2020, 1, 2), {1}});
    EXPECT_EQ(consulta_.AlmacenAnalisis(), 0);
    EXPECT_EQ(consulta_.ibqryAnalisisTipo.RecordCount(), 0);
    EXPECT_EQ(consulta_.QryConDetalle.RecordCount(), 0);
    // The same object is run again, now over days that do have sales, so only the empty list of
    // stores can explain the lack of records.
    consulta_.EjecutarConsultas(tr_, {QDate(2024, 6, 10), QDate(2024, 6, 11), {}});
    EXPECT_EQ(consulta_.QryConGlobal.RecordCount(), 0);
}

TEST_F(ModalidadPago, ResumenDeFacturas) {
    Consultar({1, 3});
    // The summary is not opened with the other queries and needs its own call after them. It lists
    // only the invoices of store 1, though store 3 is marked as well.
    EXPECT_FALSE(consulta_.QryConResumen.Active());
    consulta_.AbrirResumen(tr_);
    EXPECT_EQ(Columna(consulta_.QryConResumen, QStringLiteral("SNUMERO_FACTURA")),
              (QStringList{QStringLiteral("F1-1"), QStringLiteral("F1-2"), QStringLiteral("F1-3")}));
}

// ---- The query grid's model ---------------------------------------------------

class GrillaAgrupada : public ModalidadPago {
protected:
    // The base SetUp comes first because the query needs the open database. The model is given the
    // address of the data set, not a copy, so what it shows follows that data set's filter and
    // records.
    void SetUp() override {
        ModalidadPago::SetUp();
        Consultar({1, 3});
        modelo_.SetDataSet(&consulta_.QryConDetalle);
        modelo_.SetColumnas(
            {{QStringLiteral("FACTURA"), QStringLiteral("FACTURA"), {}, true},
             {QStringLiteral("MODALIDAD"), QStringLiteral("MODALIDAD PAGO"), QStringLiteral("Pago"), true},
             {QStringLiteral("VALOR"), QStringLiteral("VALOR"), QStringLiteral("Pago"), true}});
        // The format belongs to each summary, so the same count reads "Totales: 6" in the grid's
        // footer and "Totales: 2.00" in a group's footer. The comma asks for thousands separators,
        // as in 5,000.00.
        modelo_.SetResumenesPie({{QStringLiteral("FACTURA"), TTipoResumen::Cuenta, QStringLiteral("Totales: 0")},
                                 {QStringLiteral("VALOR"), TTipoResumen::Suma, QStringLiteral(",0.00")}});
        modelo_.SetResumenesGrupo({{QStringLiteral("FACTURA"), TTipoResumen::Cuenta, QStringLiteral("Totales: ,0.00")},
                                   {QStringLiteral("VALOR"), TTipoResumen::Suma, QStringLiteral(",0.00")}});
        modelo_.SetPieVisible(true);
        modelo_.SetPieGruposVisible(true);
        modelo_.SetAgrupacion(QStringLiteral("MODALIDAD"));
    }
    // Declared in the derived class, it is destroyed before consulta_ in the base, so the data set
    // it points to outlives it.
    TModeloConsulta modelo_;
};

TEST_F(GrillaAgrupada, GruposYPies) {
    ASSERT_EQ(modelo_.Grupos(), 5);
    EXPECT_EQ(modelo_.rowCount(), 6);  // five groups and the footer
    EXPECT_EQ(modelo_.TextoDeGrupo(0), u"MODALIDAD PAGO : Cheque");
    const QModelIndex efectivo = modelo_.index(2, 0);
    EXPECT_EQ(efectivo.data().toString(), u"MODALIDAD PAGO : Efectivo");
    ASSERT_EQ(modelo_.rowCount(efectivo), 3);  // two lines and the group footer
    EXPECT_EQ(modelo_.index(2, 2, efectivo).data().toString(), u"1,800.00");
    EXPECT_EQ(modelo_.index(2, 0, efectivo).data().toString(), u"Totales: 2.00");
    EXPECT_EQ(modelo_.index(5, 2).data().toString(), u"5,000.00");
    EXPECT_EQ(modelo_.index(5, 0).data().toString(), u"Totales: 6");
    EXPECT_EQ(modelo_.headerData(1, Qt::Horizontal, RolBanda).toString(), u"Pago");
    // The footer follows the data set's filter.
    consulta_.QryConDetalle.SetFilter(QStringLiteral("MODALIDAD = 'Efectivo'"));
    // Filtering changes the rows of the model, so the index taken above must not be used from here
    // on: a plain QModelIndex is not kept up to date. Only the cash group is left, and its 1,800
    // becomes the footer's total.
    consulta_.QryConDetalle.SetFiltered(true);
    EXPECT_EQ(modelo_.Grupos(), 1);
    EXPECT_EQ(modelo_.TextoPie(QStringLiteral("VALOR")), u"1,800.00");
}

TEST_F(GrillaAgrupada, ExportacionGrupoPorGrupo) {
    OrigenExportacion origen;
    origen.modelo = &modelo_;
    const QString texto = carpeta_ + QStringLiteral("/grupos.txt");
    ExportarModelo(origen, FormatoExportacion::Texto, texto);
    QFile esperado(QStringLiteral(ESPERADO_DIR "/grupos_modalidad.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    QFile escrito(texto);
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    // Latin-1 maps every byte to one character, so this compares the two files byte by byte, line
    // ends included.
    EXPECT_EQ(QString::fromLatin1(escrito.readAll()), QString::fromLatin1(esperado.readAll()));

    const QString hoja = carpeta_ + QStringLiteral("/grupos.xlsx");
    ExportarModelo(origen, FormatoExportacion::Hoja, hoja);
    QStringList filas;
    // The level goes in front of the cells, so a row with the right values at the wrong depth of
    // the outline also fails. The rows are joined as text to be compared in one go with the UTF-8
    // golden file.
    for (const prueba::FilaXlsx& fila : prueba::LeerHojaXlsx(hoja))
        filas << QString::number(fila.nivel) + u'|' + fila.celdas.join(u'|');
    QFile esperadoHoja(QStringLiteral(ESPERADO_DIR "/grupos_modalidad_xlsx.txt"));
    ASSERT_TRUE(esperadoHoja.open(QIODevice::ReadOnly));
    EXPECT_EQ(filas.join(u'\n') + u'\n', QString::fromUtf8(esperadoHoja.readAll()));
}

}  // namespace
