// The till's print data sets on a started till (embedded engine): the sets a
// layout of the station file prepares, the lines, headers and taxes copied
// into them, and the voucher and withdrawal rows.
#include "till/core/CapturaVenta.h"
#include "till/printing/DatosImpresionCaja.h"

#include "tests/till/core/CajaPrueba.h"

namespace {

using datos::TClientDataSet;

// Fixture for the print sets. A test writes layouts into the station file with Formato, then
// prepares the sets from them, then fills them from captura_ or a hand-built source. That order
// matters, because preparation decides which fields a set has and the fill functions can only
// write those.
class DatosImpresion : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        // Field sizes come from VARIABLES, so the rows of these three variables are removed first.
        // Only 57 gets one back, with TAM 12, which leaves 60 to show the size used without a row.
        Estacion(QStringLiteral("DELETE FROM VARIABLES WHERE CODIGO IN (7, 57, 60)"));
        Estacion(QStringLiteral("INSERT INTO VARIABLES (CLASIFICACION, CODIGO, TAM) VALUES (1, 57, 12)"));
        impresion_.Modulo().EnlazarTablas(dm_->IBDtbEstacion, dm_->IBTranEstacion);
        // PrepararImpresionCaptura sets the flags here without receiving the object as an
        // argument, so this is shared state. It and DatosAlmacen are emptied so that layouts
        // prepared by one test are not seen by the next.
        FormatosPreparados = TFormatosPreparados{};
        DatosAlmacen = TAlmacen{};
        // The document number is fixed at "1" and must be in place before Crear and NuevoDocumento
        // run.
        captura_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        captura_.Crear();
        captura_.NuevoDocumento();
    }
    void TearDown() override {
        // The print sets are closed first, while the base fixture that owns the started till is
        // still up.
        CerrarImpresionCaptura();
        CajaIniciada::TearDown();
    }
    // A layout of the station file printing the variables.
    void Formato(int codigo, std::initializer_list<int> variables) {
        // Each listed variable becomes its own FORMAS row, repeats included, so {7, 7} really
        // stores two rows. The index is raised before use, so keys stay distinct across several
        // calls in one test.
        for (int v : variables)
            Estacion(QStringLiteral("INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, VALOR11, CODIGO_USUARIO) "
                                    "VALUES (%1, %2, %3, 1)")
                         .arg(++indice_)
                         .arg(codigo)
                         .arg(v));
    }
    static QStringList Campos(const TClientDataSet& ds) {
        QStringList r;
        for (int i = 0; i < ds.FieldCount(); ++i)
            r << ds.Fields(i).FieldName();
        // The order is by text, not by number: "14" and "19" come before "7", and digits come
        // before letters. Expected lists must be written that way.
        r.sort();
        return r;
    }
    // A sale line in CdsDetalle.
    void Linea(int consecutivo, double total, double iva) {
        TClientDataSet& d = captura_.CdsDetalle;
        // This edits the last row of the capture and appends nothing, so a second call would
        // overwrite the same line.
        d.Last();
        d.Edit();
        d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(consecutivo);
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(40 + consecutivo);
        d.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(total);
        d.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(iva);
        d.Post();
    }

    prueba::ImpresionCaja impresion_;
    TCapturaVenta captura_;
    // The first row written gets 900001. Each test has its own fixture object, so the count
    // restarts for every test.
    int indice_ = 900000;
};

// One layout is split by class letter: 'M' variables become header fields and 'T' variables line
// fields. The tax set gets 45 to 48 although the layout names none of them, and 200 ends up in
// none of the three sets.
TEST_F(DatosImpresion, UnFormatoDaLosCamposDeSusClases) {
    // 7 and 57 are printed twice: one field each.
    Formato(901, {7, 7, 14, 19, 57, 57, 60, 200});
    // Both variables are results as well: preparado tells whether the layout can be used, and
    // codigo is blanked when it cannot.
    bool preparado = false;
    QString codigo = QStringLiteral("901");
    TDMPrincipal& dm = *dm_;
    PrepararDatosImpresion(preparado, codigo, u'M', u'T', u'I', &dm.CdsImpMayor, &dm.CdsImpDetalle,
                           &dm.CdsImpImpuestos);
    EXPECT_TRUE(preparado);
    EXPECT_EQ(codigo, QStringLiteral("901"));
    EXPECT_EQ(Campos(dm.CdsImpMayor), (QStringList{QStringLiteral("14"), QStringLiteral("19"), QStringLiteral("7")}));
    EXPECT_EQ(Campos(dm.CdsImpDetalle),
              (QStringList{QStringLiteral("57"), QStringLiteral("60"), QStringLiteral("Codigo_concepto"),
                           QStringLiteral("Consecutivo"), QStringLiteral("Subcodigo")}));
    EXPECT_EQ(dm.CdsImpDetalle.FieldByName(QStringLiteral("57")).Size(), 12);
    EXPECT_EQ(dm.CdsImpDetalle.FieldByName(QStringLiteral("60")).Size(), 40);  // no VARIABLES row
    // The primary index on Consecutivo allows one print row per line number.
    ASSERT_EQ(dm.CdsImpDetalle.IndexDefs().size(), 1u);
    EXPECT_EQ(dm.CdsImpDetalle.IndexDefs()[0].Fields, QStringLiteral("Consecutivo"));
    EXPECT_TRUE(dm.CdsImpDetalle.IndexDefs()[0].Options & datos::ixPrimary);
    EXPECT_TRUE(dm.CdsImpImpuestos.Active());
    EXPECT_EQ(Campos(dm.CdsImpImpuestos).join(u','), QStringLiteral("45,46,47,48"));
    // 19 is the printing code's: only 7 and 14 have a source field.
    QStringList lista;
    // 14 before 7 fits both descending numbers and ascending text. The error on variable 40 in the
    // header test settles it, since text order would have reached 34 first.
    for (const TImpresion& e : ListaImpresion(u'M'))
        lista << QStringLiteral("%1=%2").arg(e.Variable).arg(e.Campo);
    EXPECT_EQ(lista.join(u' '), QStringLiteral("14=Cliente 7=Nombre_Almacen"));

    // Lines only: no header, so no layout.
    Formato(902, {57, 60});
    codigo = QStringLiteral("902");
    // The header set opened for 901 does not survive this call: a layout without header variables
    // leaves it closed and its code empty.
    PrepararDatosImpresion(preparado, codigo, u'M', u'T', u'I', &dm.CdsImpMayor, &dm.CdsImpDetalle,
                           &dm.CdsImpImpuestos);
    EXPECT_FALSE(preparado);
    EXPECT_TRUE(codigo.isEmpty());
    EXPECT_FALSE(dm.CdsImpMayor.Active());
    // No code: nothing touched.
    PrepararDatosImpresion(preparado, codigo, u'M', u'T', u'I', &dm.CdsImpMayor, &dm.CdsImpDetalle,
                           &dm.CdsImpImpuestos);
    EXPECT_FALSE(preparado);
    // The line set is still open from the earlier calls, which shows that an empty code returns
    // before any set is closed.
    EXPECT_TRUE(dm.CdsImpDetalle.Active());
}

TEST_F(DatosImpresion, LasLineasSeReemplazanYLosImpuestosVanPorTarifa) {
    Formato(901, {7, 57, 60});
    Formato(903, {7, 57, 75});
    DatosAlmacen.FormatoImpresion = QStringLiteral("901");
    DatosAlmacen.FormatoControl = QStringLiteral("903");
    DatosAlmacen.FormatoCotizacion = QStringLiteral("777");  // no such layout
    // Codes are read from DatosAlmacen and written back: 777 has no rows, so its code is blanked.
    // No return layout was given, so Devolucion stays false.
    PrepararImpresionCaptura(DatosAlmacen);
    EXPECT_TRUE(FormatosPreparados.Venta);
    EXPECT_FALSE(FormatosPreparados.Devolucion);
    EXPECT_TRUE(DatosAlmacen.FormatoCotizacion.isEmpty());
    TDMPrincipal& dm = *dm_;

    // The same line captured again replaces its print row.
    Linea(1, 1000, 190);
    LlenarImpDetalle(*dm_, captura_.CdsDetalle, QStringLiteral("S"));
    captura_.CdsDetalle.Edit();
    captura_.CdsDetalle.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(2000);
    captura_.CdsDetalle.Post();
    LlenarImpDetalle(*dm_, captura_.CdsDetalle, QStringLiteral("S"));
    ASSERT_EQ(dm.CdsImpDetalle.RecordCount(), 1);
    dm.CdsImpDetalle.First();
    // 57 takes the line total and 60 its VAT. Only VR_TOTAL was edited between the two fills, so
    // 57 moves from 1000 to 2000 while 60 stays at 190.
    EXPECT_EQ(dm.CdsImpDetalle.FieldByName(QStringLiteral("57")).AsString(), QStringLiteral("2000"));
    EXPECT_EQ(dm.CdsImpDetalle.FieldByName(QStringLiteral("60")).AsString(), QStringLiteral("190"));
    EXPECT_EQ(dm.CdsImpDetalle.FieldByName(QStringLiteral("Codigo_concepto")).AsInteger(), 41);
    // A delivery-control line goes to its own set; other kinds and the
    // return set (not prepared) do nothing.
    LlenarImpDetalleCen(*dm_, captura_.CdsDetalle, QStringLiteral("S"));
    EXPECT_EQ(dm.CdsImpDetalleCen.RecordCount(), 1);
    LlenarImpDetalleCen(*dm_, captura_.CdsDetalle, QStringLiteral("D"));
    // The quote layout was blanked above, so this call must simply return without an error.
    LlenarImpDetalleCot(*dm_, captura_.CdsDetalle, QStringLiteral("S"));
    LlenarImpDetalle(*dm_, captura_.CdsDetalle, QStringLiteral("D"));
    EXPECT_EQ(dm.CdsImpDetalleCen.RecordCount(), 1);
    EXPECT_EQ(dm.CdsImpDetalle.RecordCount(), 1);

    // Two VAT rates: two rows ordered by rate, rounded to cents.
    // (A source in the order of entry.)
    TClientDataSet bases;
    for (const char* n : {"TARIFA", "BASE", "VALOR"})
        bases.AddField(QString::fromLatin1(n), datos::ftFloat);
    bases.CreateDataSet();
    bases.Append();
    bases.FieldByName(QStringLiteral("TARIFA")).SetAsFloat(19);
    // The base loses its 0.004 and becomes 1000, while the VAT of 190.0051 goes up to 190.01.
    // Variable 45 is base plus VAT: 1190.01 here, and 200 + 10 = 210 for the 5 rate.
    bases.FieldByName(QStringLiteral("BASE")).SetAsFloat(1000.004);
    bases.FieldByName(QStringLiteral("VALOR")).SetAsFloat(190.0051);
    bases.Post();
    bases.Append();
    bases.FieldByName(QStringLiteral("TARIFA")).SetAsFloat(5);
    bases.FieldByName(QStringLiteral("BASE")).SetAsFloat(200);
    bases.FieldByName(QStringLiteral("VALOR")).SetAsFloat(10);
    bases.Post();
    LlenarImpImpuestos(*dm_, bases);
    // The same two rates are passed again, and the count of 2 below shows that the second fill
    // does not add to the first.
    LlenarImpImpuestos(*dm_, bases);  // emptied first
    TClientDataSet& imp = dm.CdsImpImpuestos;
    ASSERT_EQ(imp.RecordCount(), 2);
    imp.First();
    EXPECT_EQ(imp.FieldByName(QStringLiteral("47")).AsFloat(), 5);
    EXPECT_EQ(imp.FieldByName(QStringLiteral("45")).AsFloat(), 210);
    imp.Next();
    EXPECT_EQ(imp.FieldByName(QStringLiteral("47")).AsFloat(), 19);
    EXPECT_DOUBLE_EQ(imp.FieldByName(QStringLiteral("46")).AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(imp.FieldByName(QStringLiteral("48")).AsFloat(), 190.01);
    EXPECT_DOUBLE_EQ(imp.FieldByName(QStringLiteral("45")).AsFloat(), 1190.01);
}

TEST_F(DatosImpresion, ElEncabezadoEscribeVueltasYPagoEnValorAbsoluto) {
    Formato(901, {7, 34, 40, 57});
    Formato(904, {7, 34, 40, 312});
    DatosAlmacen.FormatoImpresion = QStringLiteral("901");
    // The return and the adjustment note share the classes; the latter's
    // preparation decides the return flag.
    DatosAlmacen.FormatoDevolucion = QStringLiteral("904");
    DatosAlmacen.FormatoNotaCredito = QStringLiteral("904");
    PrepararImpresionCaptura(DatosAlmacen);
    ASSERT_TRUE(FormatosPreparados.Devolucion);
    TDMPrincipal& dm = *dm_;
    TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("NOMBRE_ALMACEN")).SetAsString(QStringLiteral("TIENDA UNO"));
    m.Post();
    struct Caso {
        const char* nombre;
        // neto is the amount due and cancelado the amount tendered. cambio and pagado are the
        // texts expected in variables 40 and 34.
        double neto, cancelado;
        const char *cambio, *pagado;
    };
    // Paid with MODALIDAD1 outside the tender screen: the change (a
    // calculated field) stays empty, so an amount due below zero prints as
    // the change, and nothing or an amount still owed prints "0".
    for (const Caso& k : {Caso{"debe", 1500, 1000, "0", "1000"}, Caso{"exacto", 1000, 1000, "0", "1000"},
                          Caso{"vueltas", 1000, 1200.5, "200.5", "1200.5"}}) {
        SCOPED_TRACE(k.nombre);
        m.Edit();
        // What is left to pay is neto minus cancelado. 1500 - 1000 leaves 500 owed and 1000 - 1000
        // leaves nothing, so both print "0". 1000 - 1200.5 gives -200.5, printed as "200.5".
        m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(k.neto);
        m.FieldByName(QStringLiteral("MODALIDAD1")).SetAsFloat(k.cancelado);
        m.Post();
        LlenarImpMayor(*dm_, m, QStringLiteral("S"));
        // The header set holds a single row, so the count stays at 1 on every pass of the loop.
        ASSERT_EQ(dm.CdsImpMayor.RecordCount(), 1);
        EXPECT_EQ(dm.CdsImpMayor.FieldByName(QStringLiteral("7")).AsString(), QStringLiteral("TIENDA UNO"));
        EXPECT_EQ(dm.CdsImpMayor.FieldByName(QStringLiteral("40")).AsString(), QString::fromLatin1(k.cambio));
        EXPECT_EQ(dm.CdsImpMayor.FieldByName(QStringLiteral("34")).AsString(), QString::fromLatin1(k.pagado));
    }

    // A source without a listed field: the sale master names the variable,
    // the return master skips it.
    TClientDataSet corto;
    // Layout 901 also prints 34 and 40, whose source fields are absent from this set.
    corto.AddField(QStringLiteral("Nombre_Almacen"), datos::ftString, 20);
    corto.CreateDataSet();
    corto.AppendRecord({QStringLiteral("OTRA")});
    try {
        LlenarImpMayor(*dm_, corto, QStringLiteral("S"));
        // Without this line the test would also pass if no error were raised.
        ADD_FAILURE() << "sin error";
    } catch (const plataforma::Error& e) {
        // (The list goes from the highest variable down.)
        EXPECT_EQ(e.Mensaje(), QStringLiteral("Error en la variable 40. No se encuentra el nombre del campo "
                                              "Total_vueltas"));
    }
    // The error came in the middle of a fill, yet no edit may stay pending on the set.
    EXPECT_EQ(dm.CdsImpMayor.State(), datos::dsBrowse);
    // The same source is accepted here: 40 and 34 are skipped, 7 is written and the row is kept.
    LlenarImpMayor(*dm_, corto, QStringLiteral("D"));
    EXPECT_EQ(dm.CdsImpMayDev.FieldByName(QStringLiteral("7")).AsString(), QStringLiteral("OTRA"));
    EXPECT_EQ(dm.CdsImpMayDev.RecordCount(), 1);
}

// A return's print failed with "El campo 36 no existe." when only the adjustment note's layout printed 36.
TEST_F(DatosImpresion, LaDevolucionYLaNotaDeAjusteLlenanCadaUnaLasVariablesDeSuFormato) {
    // 36 belongs to the adjustment note's layout alone, so the return set must be built and filled
    // without it.
    Formato(906, {7, 31});
    Formato(907, {7, 31, 36});
    DatosAlmacen.FormatoDevolucion = QStringLiteral("906");
    DatosAlmacen.FormatoNotaCredito = QStringLiteral("907");
    PrepararImpresionCaptura(DatosAlmacen);
    ASSERT_TRUE(FormatosPreparados.Devolucion);
    TDMPrincipal& dm = *dm_;
    TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("NOMBRE_ALMACEN")).SetAsString(QStringLiteral("TIENDA UNO"));
    // The total is negative on purpose: variable 36 keeps the sign, unlike the change and the
    // voucher amount, which print without it.
    m.FieldByName(QStringLiteral("TOTAL_NETO")).SetAsFloat(-2500);
    m.Post();
    LlenarImpMayor(*dm_, m, QStringLiteral("D"));
    ASSERT_EQ(dm.CdsImpMayDev.RecordCount(), 1);
    EXPECT_EQ(dm.CdsImpMayDev.FieldByName(QStringLiteral("7")).AsString(), QStringLiteral("TIENDA UNO"));
    // FindField reports a missing field as nullptr, so the absence itself can be checked.
    EXPECT_EQ(dm.CdsImpMayDev.FindField(QStringLiteral("36")), nullptr);
    LlenarImpMayNae(*dm_, m);
    ASSERT_EQ(dm.CdsImpMayNae.RecordCount(), 1);
    EXPECT_EQ(dm.CdsImpMayNae.FieldByName(QStringLiteral("36")).AsString(), QStringLiteral("-2500"));
}

TEST_F(DatosImpresion, BonoYRetiroLlenanSuFilaUnica) {
    Formato(905, {7, 14, 300, 24});
    Formato(906, {7, 12, 112, 434, 435, 436});
    TDMPrincipal& dm = *dm_;
    bool preparado = false;
    QString bono = QStringLiteral("905"), retiro = QStringLiteral("906");
    // A blank class letter goes together with a null set: the voucher has no tax part, and the
    // withdrawal below has neither lines nor taxes. Variable 7 appears in the headers of the sale,
    // the voucher and the withdrawal.
    PrepararDatosImpresion(preparado, bono, u'B', u'K', u' ', &dm.CdsImpBono, &dm.CdsImpDetalleBono, nullptr);
    ASSERT_TRUE(preparado);
    PrepararDatosImpresion(preparado, retiro, u'R', u' ', u' ', &dm.CdsImpRetiroMaestro, nullptr, nullptr);
    ASSERT_TRUE(preparado);

    TClientDataSet fuente;
    fuente.AddField(QStringLiteral("Nombre_Almacen"), datos::ftString, 20);
    fuente.AddField(QStringLiteral("Cliente"), datos::ftString, 20);
    fuente.AddField(QStringLiteral("Modalidad5"), datos::ftCurrency);
    fuente.CreateDataSet();
    // The source amount is negative, and variable 300 must print it as 2500.5.
    fuente.AppendRecord(
        {QStringLiteral("TIENDA"), QStringLiteral("800"), QVariant::fromValue(Moneda(QStringLiteral("-2500.5")))});
    LlenarImpBono(*dm_, fuente);
    // A second fill must still leave one row, as the count below checks.
    LlenarImpBono(*dm_, fuente);
    ASSERT_EQ(dm.CdsImpBono.RecordCount(), 1);
    EXPECT_EQ(dm.CdsImpBono.FieldByName(QStringLiteral("300")).AsString(), QStringLiteral("2500.5"));
    EXPECT_EQ(dm.CdsImpBono.FieldByName(QStringLiteral("14")).AsString(), QStringLiteral("800"));

    DatosVenta.TextoRetiro = QStringLiteral("Retiro Parcial: 16/12/2026");
    DatosVenta.AdministradorRetiro = QStringLiteral("ADMIN");
    TClientDataSet& m = captura_.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("NOMBRE_ALMACEN")).SetAsString(QStringLiteral("TIENDA UNO"));
    m.FieldByName(QStringLiteral("NOMBRE_TURNO")).SetAsString(QStringLiteral("MAÑANA"));
    m.Post();
    // The row is put together from three places: the capture's master gives 7 and 12, DatosVenta
    // gives 434 and 436, and the last argument gives 435.
    LlenarImpRetiro(*dm_, DatosVenta, m, Moneda(QStringLiteral("50000")));
    TClientDataSet& r = dm.CdsImpRetiroMaestro;
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.FieldByName(QStringLiteral("7")).AsString(), QStringLiteral("TIENDA UNO"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("12")).AsString(), QStringLiteral("MAÑANA"));
    // 112 is a variable the function knows but has nothing to print for here, so it reads empty
    // and not as kSinAsignar.
    EXPECT_TRUE(r.FieldByName(QStringLiteral("112")).AsString().isEmpty());
    EXPECT_EQ(r.FieldByName(QStringLiteral("434")).AsString(), DatosVenta.TextoRetiro);
    EXPECT_EQ(r.FieldByName(QStringLiteral("435")).AsString(), QStringLiteral("50000"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("436")).AsString(), QStringLiteral("ADMIN"));

    // A set laid out by another layout: its unknown variables read so.
    r.ClearFields();
    r.AddField(QStringLiteral("7"), datos::ftString, 20);
    // r refers to the data module's own set, so the next fill works on this new structure. It goes
    // by the fields it finds: 999 has no value assigned to it, so it gets kSinAsignar and no error
    // is raised.
    r.AddField(QStringLiteral("999"), datos::ftString, 20);
    r.CreateDataSet();
    LlenarImpRetiro(*dm_, DatosVenta, m, Moneda(QStringLiteral("1")));
    EXPECT_EQ(r.FieldByName(QStringLiteral("999")).AsString(), kSinAsignar);
}

}  // namespace
