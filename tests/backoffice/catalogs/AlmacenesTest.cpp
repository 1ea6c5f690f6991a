// The store screen and the consecutive-numbers dialog on copies of the shared
// install: the numbering groups and their prefix matrix, the counter rules,
// and the screens offscreen through the menu (option 4231).
#include "backoffice/catalogs/Almacenes.h"
#include "backoffice/catalogs/Consecutivos.h"
#include "backoffice/catalogs/UntPsCartillaAlmacenes.h"
#include "backoffice/catalogs/UntPsMantenimientoConsecutivos.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntPsDetalleCartillaAlmacenes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Tests how invoice numbers are configured for the store and its tills, first by direct calls to
// the group, prefix and counter functions, then through the store screen and its consecutive
// dialog. The Consecutivos fixture opens a connection of its own to the store copy and runs each
// call in a fresh transaction. The Almacenes fixture opens the list, then the detail, types into
// the editors and ends with "Aceptar" or "Cancelar"; the stored rows are read afterwards to see
// what was kept. Tests that open the detail again call CerrarMarco first, because rows changed by
// SQL must be read anew.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Elegir;
using prueba::Esperar;
using prueba::H;

// ---- The numbering groups without a screen -----------------------------------------------------------

class Consecutivos : public prueba::PruebaBackroom {
protected:
    // The base's SetUp comes first because it prepares the store copy that db_ opens. The second
    // till is needed by the prefix matrix, where one till is edited while another holds a prefix.
    void SetUp() override {
        PruebaBackroom::SetUp();
        db_.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA DOS')"));
    }
    // Reverse order of SetUp: the connection is closed before the base takes down the store copy
    // it points to.
    void TearDown() override {
        db_.Close();
        PruebaBackroom::TearDown();
    }
    // Asks which group already holds the prefix, 0 for none. A transaction per call lets it see
    // the rows that Ejecutar changed since the previous call.
    int ConPrefijo(int grupo, const QString& prefijo, int caja) {
        fb::Transaction tr(db_);
        tr.StartTransaction();
        return GrupoConPrefijo(tr, grupo, prefijo, caja);
    }
    // Runs the rule for leaving a counter editor: antes is the number before the edit, ahora the
    // one typed, porPartes tells whether the prefix is kept apart from the number, and tipo is the
    // invoice class searched.
    TRechazoConsecutivo Salida(const QString& antes, const QString& ahora, const QString& prefijo, bool porPartes,
                               int tipo) {
        fb::Transaction tr(db_);
        tr.StartTransaction();
        return ValidarSalidaConsecutivo(tr, antes, ahora, prefijo, porPartes, tipo);
    }
    fb::Database db_;
};

// Groups 1 to 3 are store POS, store sale and till POS, and the contingency flag adds 3 to each:
// till 3 with POS gives 3, and 6 in contingency. The store needs till 0, a till needs a number
// other than 0, and a till has no sale group. Anything else, such as a contingency of 2, gives 0.
TEST(GruposConsecutivo, EntradasDelDialogo) {
    const struct {
        int modulo, caja, clase, contingencia, grupo;
    } casos[] = {{kModuloAlmacen, 0, kClasePos, 0, 1},   {kModuloAlmacen, 0, kClaseVenta, 0, 2},
                 {kModuloCaja, 3, kClasePos, 0, 3},      {kModuloAlmacen, 0, kClasePos, 1, 4},
                 {kModuloAlmacen, 0, kClaseVenta, 1, 5}, {kModuloCaja, 3, kClasePos, 1, 6},
                 {kModuloCaja, 3, kClaseVenta, 0, 0},    {kModuloAlmacen, 2, kClasePos, 0, 0},
                 {kModuloCaja, 0, kClasePos, 0, 0},      {kModuloAlmacen, 0, kClasePos, 2, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(GrupoConsecutivo(c.modulo, c.caja, c.clase, c.contingencia), c.grupo)
            << c.modulo << " " << c.caja << " " << c.clase << " " << c.contingencia;
    EXPECT_EQ(ColumnasGrupo(5).Final, u"CONSECUTIVO_FACTURADF_FE");
    EXPECT_EQ(ColumnasGrupo(6).Tabla, u"CAJA");
    // A group outside the table throws instead of returning empty column names, which would
    // otherwise end up in an SQL text.
    EXPECT_THROW(ColumnasGrupo(7), plataforma::Error);
}

// Numbers are handled as text: blanks and leading zeros go, "000" keeps one zero and an empty text
// stays empty. The last case leaves 33 digits, which no 64-bit integer could hold.
TEST(GruposConsecutivo, NumerosEnteros) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},     {"0", "0"},       {"000", "0"},
        {"007", "7"}, {" 120 ", "120"}, {"000123456789012345678901234567890123", "123456789012345678901234567890123"}};
    for (const auto& [texto, entero] : casos)
        EXPECT_EQ(NumeroEntero(QLatin1String(texto)), QLatin1String(entero)) << texto;
    // The invoice number is the trimmed prefix plus the counter, "SETP " and "15" giving "SETP15";
    // when the number is kept by parts, the prefix is left out and "15" stands alone.
    EXPECT_EQ(NumeroFacturaConsecutivo(QStringLiteral("SETP "), QStringLiteral("15"), false), u"SETP15");
    EXPECT_EQ(NumeroFacturaConsecutivo(QStringLiteral("SETP"), QStringLiteral("15"), true), u"15");
}

TEST_F(Consecutivos, MatrizDePrefijos) {
    // Each group's prefix column holds its own prefix: P1 .. P6 (till 1 holds
    // 3 and 6, till 2 holds "P3B" in its normal column).
    Ejecutar(
        QStringLiteral("UPDATE ALMACEN SET PREFIJO_FACTURA = 'P1', PREFIJO_FACTURAD = 'P2', "
                       "PREFIJO_FACTURA_FE = 'P4', PREFIJO_FACTURAD_FE = 'P5'"));
    Ejecutar(QStringLiteral("UPDATE CAJA SET PREFIJO_FACTURA = 'P3', PREFIJO_FACTURA_FE = 'P6' WHERE CODIGO = 1"));
    Ejecutar(QStringLiteral("UPDATE CAJA SET PREFIJO_FACTURA = 'P3B' WHERE CODIGO = 2"));
    // Each case reads: editing grupo (for till caja, 0 for the store) with prefijo must report the
    // group ocupado that holds it, or 0. In these cases POS and sale prefixes clash in both
    // directions. Among POS groups, store and till clash within the same kind, 1 with 3 and 4 with
    // 6, while a normal and a contingency range may share a prefix. A blank prefix counts as free.
    const struct {
        int grupo;
        const char* prefijo;
        int caja;
        int ocupado;
    } casos[] = {
        // The store's POS range may reuse the contingency prefixes of 4 and 6.
        {1, "P2", 0, 2},
        {1, "P3", 0, 3},
        {1, "P4", 0, 0},
        {1, "P5", 0, 5},
        {1, "P6", 0, 0},
        {2, "P1", 0, 1},
        {2, "P4", 0, 4},
        {2, "P6", 0, 6},
        {2, "P5", 0, 0},
        // A till's POS prefix is not tested against the other tills' POS prefixes.
        {3, "P3B", 1, 0},
        {3, "P1", 1, 1},
        {3, "P5", 1, 5},
        {3, "P4", 1, 0},
        {4, "P1", 0, 0},
        {4, "P6", 0, 6},
        {5, "P3", 0, 3},
        {6, "P4", 2, 4},
        {6, "P3", 2, 0},
        // The till being edited is left out of the till columns.
        {2, "P3", 0, 3},
        {5, "P6", 0, 6},
        {1, " ", 0, 0},
        {1, "ZZ", 0, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConPrefijo(c.grupo, QLatin1String(c.prefijo), c.caja), c.ocupado)
            << "grupo " << c.grupo << " " << c.prefijo;
    Ejecutar(QStringLiteral("UPDATE CAJA SET PREFIJO_FACTURA = 'P7' WHERE CODIGO = 1"));
    // The sale contingency group also looks at the tills' normal column, so P7, now held by till 1
    // there, is reported as group 3.
    EXPECT_EQ(ConPrefijo(5, QStringLiteral("P7"), 0), 3);
    // Till 1 editing its own contingency prefix against its own normal one: 3
    // is no column of group 6; a quote in the prefix stays a value.
    EXPECT_EQ(ConPrefijo(6, QStringLiteral("P7"), 1), 0);
    EXPECT_EQ(ConPrefijo(1, QStringLiteral("P7' OR ''='"), 0), 0);
}

TEST_F(Consecutivos, SalidaDelContador) {
    // One invoice of class 1 stored with its prefix and, below, one of class 2 stored as a bare
    // number. The cases look for them with and without the prefix and under the right and the
    // wrong class.
    Ejecutar(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, "
                       "TIPO_FACTURA) VALUES (1, 'SETP100', '2025-03-05', 1, 1, 1, 1)"));
    Ejecutar(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, "
                       "TIPO_FACTURA) VALUES (1, '200', '2025-03-05', 1, 1, 1, 2)"));
    using R = TRechazoConsecutivo;
    // An open shift blocks a change only if there was a number before: "90" to "91" is refused, ""
    // to "91" is not. Without a shift the invoice number decides: 100 with SETP becomes SETP100,
    // which exists, while by parts the bare "100" is searched and is free. Number 200 is used for
    // class 2 and free for class 1.
    const struct {
        const char* caso;
        bool turnoAbierto;
        const char *antes, *ahora;
        bool porPartes;
        int tipo;
        R rechazo;
    } casos[] = {
        {"cambio_con_turno", true, "90", "91", false, 1, R::TurnosAbiertos},
        {"vacio_con_turno", true, "", "91", false, 1, R::Ninguno},
        {"igual_con_turno", true, "90", "90", false, 1, R::Ninguno},
        {"usado_con_prefijo", false, "90", "100", false, 1, R::Usado},
        {"por_partes_sin_prefijo", false, "90", "100", true, 1, R::Ninguno},
        {"venta_por_partes", false, "90", "200", true, 2, R::Usado},
        {"otra_clase", false, "90", "200", true, 1, R::Ninguno},
        {"libre", false, "90", "101", false, 1, R::Ninguno},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The shift log is emptied on each pass so that a shift from an earlier case cannot decide
        // the next one.
        Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
        // State S counts as an open shift here, just as state A does in the screen tests further
        // down.
        if (c.turnoAbierto)
            Ejecutar(
                QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, ESTADO) "
                               "VALUES (1, '2025-03-05', 1, 1, 1, 'S')"));
        EXPECT_EQ(Salida(QLatin1String(c.antes), QLatin1String(c.ahora), QStringLiteral("SETP"), c.porPartes, c.tipo),
                  c.rechazo);
    }
    EXPECT_EQ(MensajeRechazoConsecutivo(R::Usado), kConsecutivoFacturaExiste);
}

// ---- The screens ------------------------------------------------------------------------------------

class Almacenes : public prueba::PruebaBackroom {
protected:
    // Shifts in the shared install are removed because one left open would make the counter
    // editors refuse changes. The two answers serve the message boxes until a test sets others, as
    // ControlDeExistencias does with mrCancel.
    void SetUp() override {
        PruebaBackroom::SetUp();
        Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
        Responder(QList<int>{mrYes, mrOk});
    }
    // The frame and the data module go, so the next screen reads the store afresh.
    void CerrarMarco() {
        marco_.reset();
        LiberarDMGlobal();
    }
    // Opens a shift for store 1 and till 1. Call it before the counter is left or "Aceptar" is
    // pressed, since that is when the rule is expected to refuse.
    void TurnoAbierto() {
        Ejecutar(
            QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, ESTADO) "
                           "VALUES (1, '2025-03-05', 1, 1, 1, 'A')"));
    }
    // Gives null when the screen did not open, so callers must check it. The grid gets the focus
    // because the list's keyboard shortcuts are tested from there.
    TFrmPsCartillaAlmacenes* Lista() {
        auto* l = AbrirPantalla<TFrmPsCartillaAlmacenes>(4231);
        if (l) {
            l->Grilla()->setFocus();
            Esperar();
        }
        return l;
    }
    // "Modificar" on the store.
    TFrmPsDetalleCartillaAlmacenes* Modificar(TFrmPsCartillaAlmacenes* l) {
        // The detail is looked for among the direct children of the list. Anything but exactly one
        // is recorded as a failure and returned as null, so a second window opened by mistake does
        // not pass unseen.
        l->MnuModificarClick();
        Esperar();
        const auto d = l->findChildren<TFrmPsDetalleCartillaAlmacenes*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(d.size(), 1);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // Messages are cleared before opening, so a test that compares mensajes_ also covers what the
    // opening itself might raise.
    TFrmPsDetalleCartillaAlmacenes* AbrirDetalle() {
        mensajes_.clear();
        auto* l = Lista();
        return l ? Modificar(l) : nullptr;
    }
    // An editor on a tab that is not in front is hidden and cannot take the focus, so the tab has
    // to be brought forward before a test types into it.
    static void Pestana(TFrmPsDetalleCartillaAlmacenes* d, QWidget* pestana) {
        d->Controles().PgAlmacenes->setCurrentWidget(pestana);
        Esperar();
    }
    // The consecutive dialog the next modal loop opens, driven by accion.
    static void ConDialogo(std::function<void(TFrmPsMantenimientoConsecutivos*)> accion) {
        // The timer must be set before the click that opens the dialog: that click does not return
        // until the dialog closes, and the zero timer fires inside the dialog's own loop. accion
        // is captured by copy because ConDialogo has returned by then; the test's locals it refers
        // to are still alive, as the test waits in the click.
        QTimer::singleShot(0, [accion] {
            auto* d = qobject_cast<TFrmPsMantenimientoConsecutivos*>(QApplication::activeModalWidget());
            // This ASSERT leaves the lambda alone, not the test. A caller that needs to know the
            // action ran has to keep a flag, as probado does in DialogoDeConsecutivos.
            ASSERT_NE(d, nullptr);
            accion(d);
            // An action that leaves the dialog open, for example after a refused "Aceptar", would
            // keep the modal loop running and the test would hang; cancelling here ends it.
            if (d && d->isVisible())
                d->BtnCancelarClick();
        });
    }
};

TEST_F(Almacenes, ListaSinCrearNiBorrarYDetalleEnEdicion) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Cartilla de almacenes");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de almacenes");
    QStringList titulos;
    for (int c = 0; c < l->Modelo().columnCount(); ++c)
        titulos << l->Modelo().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIPCIÓN"),
                                    QStringLiteral("IDENTIFICACIÓN"), QStringLiteral("D.V.")}));
    QStringList items;
    for (QAction* a : l->PumDetalle()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("Modificar"), QStringLiteral("Detalle"), QStringLiteral("-"),
                                  QStringLiteral("Ver como (Excel, txt, html, xml)"), QStringLiteral("-"),
                                  QStringLiteral("Imprimir")}));
    // Insert and Delete do nothing.
    for (int tecla : {Qt::Key_Insert, Qt::Key_Delete}) {
        QTest::keyClick(l->Grilla(), Qt::Key(tecla));
        Esperar();
    }
    EXPECT_TRUE(l->findChildren<TFrmPsDetalleCartilla*>().isEmpty());
    // SetUp puts mrYes among the answers, so a deletion that asked first could be confirmed; the
    // stored count is therefore checked as well as the absence of a detail window.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALMACEN")), u"1");

    auto* d = Modificar(l);
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    QStringList pestanas;
    for (int i = 0; i < u.PgAlmacenes->count(); ++i)
        pestanas << u.PgAlmacenes->tabText(i);
    EXPECT_EQ(pestanas,
              (QStringList{QStringLiteral("Generalidades"), QStringLiteral("Parámetros"),
                           QStringLiteral("Consecutivos"), QStringLiteral("Consecutivos Contingencia"),
                           QStringLiteral("Cuentas contables"), QStringLiteral("Redondeo de valores / Decimales"),
                           QStringLiteral("Formatos impresión"), QStringLiteral("Medios de pago")}));
    EXPECT_EQ(u.PgAlmacenes->currentWidget(), u.TabGeneralidades);
    // The store row and the general parameters are two datasets, and both have to be in edit state
    // for one "Aceptar" to save changes of both, as the rounding and the address show below.
    EXPECT_EQ(d->Tabla().State(), datos::dsEdit);
    EXPECT_EQ(d->Parametros().State(), datos::dsEdit);
    EXPECT_TRUE(u.EdtIdentificacion->hasFocus());
    EXPECT_EQ(u.EdtDescripcion->text(), u"TIENDA CENTRO");
    EXPECT_EQ(u.CmbRedondeoVenta->Properties().ItemsLista(),
              (QStringList{QStringLiteral("No redondear"), QStringLiteral("Al peso"), QStringLiteral("A la decena")}));
    EXPECT_EQ(u.CmbFormatoImpresion->Properties().Items().size(),
              Valor(QStringLiteral("SELECT COUNT(*) FROM FORMATOS")).toInt());
    // The store's copy of the published payment means, 10 "Efectivo" among them.
    const QStringList medios = u.CmbCodigoFormaPago1->Properties().Items();
    // Items holds the codes and ItemsLista the descriptions at the same positions. Were "10"
    // missing, indexOf would give -1 and value() an empty text, so the check would fail without
    // reading outside the list.
    EXPECT_EQ(medios.size(), Valor(QStringLiteral("SELECT COUNT(*) FROM FEL_PAYMENTMEANS")).toInt());
    EXPECT_EQ(u.CmbCodigoFormaPago1->Properties().ItemsLista().value(int(medios.indexOf(QStringLiteral("10")))),
              u"Efectivo");
    // The rounding is written to PARAMETROS_GENERALES with the store row.
    Elegir(u.CmbRedondeoVenta, QStringLiteral("3"));
    prueba::TeclearYSalir(u.EdtDireccion, QStringLiteral("CALLE 1"));
    // A date field's line edit took each keystroke as a whole date and refused it.
    Pestana(d, u.TabConsecutivos);
    prueba::TeclearYSalir(u.EdtFechaVenceFactura, QStringLiteral("31/12/2027"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT REDONDEO_VENTA FROM PARAMETROS_GENERALES")), u"3");
    EXPECT_EQ(Valor(QStringLiteral("SELECT DIRECCION FROM ALMACEN")), u"CALLE 1");
    // The date is folded into one number, 2027 * 10000 + 12 * 100 + 31 = 20271231, so the check
    // does not depend on how a date is written as text.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXTRACT(YEAR FROM FECHA_VENCE_FACTURA) * 10000 + EXTRACT(MONTH FROM "
                                   "FECHA_VENCE_FACTURA) * 100 + EXTRACT(DAY FROM FECHA_VENCE_FACTURA) FROM ALMACEN")),
              u"20271231");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Almacenes, SalidasDeLosContadores) {
    // Both by-parts flags are N because with S the counter editor is disabled and could not be
    // typed into. The sale counter starts empty for the case that fills it during an open shift.
    Ejecutar(
        QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '50', CONSECUTIVO_FACTURAD = '', "
                       "PREFIJO_FACTURA = 'SETP', CONSECUTIVOXPARTES = 'N', CONSECUTIVOXPARTESD = 'N', "
                       "CONSECUTIVO_COTIZACION = '7', CONSECUTIVO_SEPARACION = '3'"));
    Ejecutar(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, "
                       "TIPO_FACTURA) VALUES (1, 'SETP60', '2025-03-05', 1, 1, 1, 1)"));
    Ejecutar(QStringLiteral("INSERT INTO COTIZACIONM (ALMACEN, NUMERO_COTIZACION) VALUES (1, '9')"));
    Ejecutar(QStringLiteral("INSERT INTO SEPARACIONM (SEM_ALMACEN, SEM_NUMERO_SEPARACION) VALUES (1, '4')"));
    const QString turnos = QStringLiteral("Información | ") + kTurnosAbiertosConsecutivo;
    const QString usada = QStringLiteral("Información | ") + kConsecutivoFacturaExiste;
    // texto is typed, queda is what the editor must show after it is left. POS 60 joins the prefix
    // as SETP60, which exists, so 50 returns; 61 is free. Quotation "009" is read as 9, already
    // used, so 7 returns, while "0012" is kept as 12. "1A" is no number and becomes 0 without a
    // message.
    const struct {
        const char* caso;
        bool turno;
        const char* editor;
        const char* texto;
        const char* queda;
        QString mensaje;
    } casos[] = {
        {"pos_con_turno", true, "EdtConsecutivoFactura", "51", "50", turnos},
        {"venta_vacia_con_turno", true, "EdtConsecutivoFacturad", "10", "10", {}},
        {"pos_usado", false, "EdtConsecutivoFactura", "60", "50", usada},
        {"pos_libre", false, "EdtConsecutivoFactura", "61", "61", {}},
        {"cotizacion_usada", false, "EdtConsecutivoCotizacion", "009", "7",
         QStringLiteral("Información | ") + kConsecutivoCotizacionExiste},
        {"cotizacion_entera", false, "EdtConsecutivoCotizacion", "0012", "12", {}},
        {"cotizacion_no_numero", false, "EdtConsecutivoCotizacion", "1A", "0", {}},
        {"separacion_usada", false, "EdtConsecutivoSeparacion", "4", "3",
         QStringLiteral("Información | ") + kConsecutivoSeparacionExiste},
        {"separacion_libre", false, "EdtConsecutivoSeparacion", "5", "5", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
        if (c.turno)
            TurnoAbierto();
        auto* d = AbrirDetalle();
        ASSERT_NE(d, nullptr);
        auto* e = H<QLineEdit>(d, c.editor);
        // The test by beginning also matches EdtConsecutivoFacturad, so the POS and the sale
        // counters both get their tab; the quotation and separation editors are typed into without
        // a change of tab.
        if (QLatin1String(c.editor).startsWith(QLatin1String("EdtConsecutivoFactura")))
            Pestana(d, d->Controles().TabConsecutivos);
        prueba::TeclearYSalir(e, QLatin1String(c.texto));
        EXPECT_EQ(e->text(), QLatin1String(c.queda));
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
        // A refusal also has to bring the focus back, so the user stays on the editor whose old
        // number was restored.
        if (!c.mensaje.isEmpty()) {
            EXPECT_TRUE(e->hasFocus());
        }
        // Cancelling discards the accepted numbers too, so each case starts from the values
        // written by the UPDATE at the top, 50, empty, 7 and 3.
        d->cxBtnCancelarClick();
        Esperar();
        CerrarMarco();
    }
}

TEST_F(Almacenes, PorPartesSoloCambiar) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVOXPARTES = 'S', CONSECUTIVOXPARTESD = 'N'"));
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    Pestana(d, u.TabConsecutivos);
    // The POS by-parts flag locks the normal and the contingency counter alike and offers
    // "Cambiar" in exchange. The sale flag is separate: with N its editor stays open and its
    // button hidden.
    EXPECT_FALSE(u.EdtConsecutivoFactura->isEnabled());
    EXPECT_FALSE(u.EdtConsecutivoFacturaFe->isEnabled());
    EXPECT_TRUE(u.BtnCambiarPos->isVisible());
    EXPECT_TRUE(u.EdtConsecutivoFacturad->isEnabled());
    EXPECT_FALSE(u.BtnCambiarVenta->isVisible());
    EXPECT_TRUE(u.EdtPrefijoFactura->isReadOnly());
    // The change of the flag takes effect in the editors at once, before anything is saved.
    Elegir(u.CmbConsecutivoxpartes, QStringLiteral("N"));
    EXPECT_TRUE(u.EdtConsecutivoFactura->isEnabled());
    EXPECT_FALSE(u.BtnCambiarPos->isVisible());
    d->cxBtnCancelarClick();
}

// Contingency counters had no exit rule: with a shift open they changed and
// the tills numbered from a range already in use.
TEST_F(Almacenes, AceptarRechazaContadoresCambiadosConTurnoAbierto) {
    // The two counters cover both sides of the shift rule: 500 is a number that may not be changed
    // while a shift is open, and the empty one may still receive its first number.
    Ejecutar(
        QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA_FE = '500', CONSECUTIVOXPARTES = 'N', "
                       "CONSECUTIVOXPARTESD = 'N', CONSECUTIVO_FACTURAD_FE = ''"));
    TurnoAbierto();
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    Pestana(d, u.TabContingencia);
    prueba::TeclearYSalir(u.EdtConsecutivoFacturaFe, QStringLiteral("900"));
    prueba::TeclearYSalir(u.EdtDireccion, QStringLiteral("OTRA"));
    d->cxBtnAceptarClick();
    Esperar();
    // Exactly one message in total, so leaving the contingency editor raised none and the refusal
    // came from "Aceptar".
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kTurnosAbiertosConsecutivo});
    // After the refusal the detail is still in modify mode with the edits in place, and nothing
    // was stored; the second half of the test goes on from this same window.
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO_FACTURA_FE FROM ALMACEN")), u"500");
    // Back to the old value, an empty counter may be set.
    mensajes_.clear();
    // What counts is the difference from the stored number, not the fact that it was edited: 900
    // typed back to 500 is no change, and "" to 700 is allowed although the shift is still open.
    prueba::TeclearYSalir(u.EdtConsecutivoFacturaFe, QStringLiteral("500"));
    prueba::TeclearYSalir(u.EdtConsecutivoFacturadFe, QStringLiteral("700"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO_FACTURA_FE || '|' || CONSECUTIVO_FACTURAD_FE FROM ALMACEN")),
              u"500|700");
}

TEST_F(Almacenes, DecimalesYPorcentaje) {
    const QString cantidad = QStringLiteral("Error | ") + kMaximoDecimalesCantidad;
    const QString valores = QStringLiteral("Error | ") + kMaximoDecimalesValores;
    const QString vacio = QStringLiteral("Error | En campo solo permite valores numericos");
    // Quantities allow up to 6 decimals and values up to 4. A larger number is cut to the limit
    // with a message, 7 to 6 and 5 to 4; an empty editor becomes 0 with its own message, and 3 is
    // within the limit and passes silently.
    const struct {
        const char* editor;
        const char* texto;
        const char* queda;
        QString mensaje;
    } casos[] = {
        {"EdtNumeroDecCantidad", "7", "6", cantidad},
        {"EdtNumDecCantidadInv", "9", "6", cantidad},
        {"EdtNumeroDecValores", "5", "4", valores},
        {"EdtNumDecValoresInv", "8", "4", valores},
        {"EdtNumeroDecCantidad", "", "0", vacio},
        {"EdtNumeroDecValores", "", "0", vacio},
        {"EdtNumDecValoresInv", "3", "3", {}},
        {"EdtPorcentajeCree", "", "0", QStringLiteral("Error | El campo solo acepta valores numericos")},
    };
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    Pestana(d, d->Controles().TabRedondeo);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.editor);
        mensajes_.clear();
        auto* e = H<QLineEdit>(d, c.editor);
        // The percentage editor sits on another tab. It is the last case, so nothing switches
        // back; a rounding case added after it would first need TabRedondeo again.
        if (e == d->Controles().EdtPorcentajeCree)
            Pestana(d, d->Controles().TabGeneralidades);
        prueba::TeclearYSalir(e, QLatin1String(c.texto));
        EXPECT_EQ(e->text(), QLatin1String(c.queda));
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
    }
    d->cxBtnAceptarClick();
    Esperar();
    // The cases share one open detail, so the last text of each editor is what gets stored: the
    // quantity goes 6 then 0, its inventory twin stays at 6, the values go 4 then 0 and their twin
    // 4 then 3.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NUMERO_DEC_CANTIDAD || '|' || NUM_DEC_CANTIDAD_INV || '|' || "
                                   "NUMERO_DEC_VALORES || '|' || NUM_DEC_VALORES_INV FROM ALMACEN")),
              u"0|6|0|3");
}

TEST_F(Almacenes, ControlDeExistencias) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'N', CONTROL_ENTREGAS = 'S'"));
    Ejecutar(QStringLiteral("DELETE FROM BITACORA_EXISTENCIAS"));
    const QString aviso = QStringLiteral("Información | ") + kExistenciasNegativasControl;
    // No product below zero: no warning, no log row.
    {
        auto* d = AbrirDetalle();
        ASSERT_NE(d, nullptr);
        Pestana(d, d->Controles().TabParametros);
        Elegir(d->Controles().CmbControlExistencia, QStringLiteral("S"));
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        d->cxBtnAceptarClick();
        Esperar();
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONTROL_EXISTENCIA FROM ALMACEN")), u"S");
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BITACORA_EXISTENCIAS")), u"0");
        CerrarMarco();
    }
    // The first block stored S. Without going back to N, choosing S in the next block would be no
    // change and could not raise the warning.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'N'"));
    // The rows go in from parent to child: a level of two digits, the class 01 of that level, the
    // product in that class and finally its balance.
    Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
    Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'GENERAL', 1)"));
    Ejecutar(QStringLiteral(
        "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (10, 1, 'ARROZ', '01')"));
    // The balance of -3 is filed under the current year, taken from the clock, so the product
    // counts as below zero in whatever year the test runs.
    Ejecutar(QStringLiteral("INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO, SALDO_INICIAL) VALUES (10, 1, "
                            "%1, -3)")
                 .arg(QDate::currentDate().year()));
    // The warning cancelled: the stock control goes back, the delivery control stays.
    {
        Responder(QList<int>{mrCancel});
        auto* d = AbrirDetalle();
        ASSERT_NE(d, nullptr);
        Pestana(d, d->Controles().TabParametros);
        Elegir(d->Controles().CmbControlExistencia, QStringLiteral("S"));
        EXPECT_EQ(mensajes_, QStringList{aviso});
        EXPECT_EQ(d->Controles().CmbControlExistencia->Valor(), u"N");
        EXPECT_EQ(d->Controles().CmbControlEntregas->Valor(), u"S");
        // The cancelled warning leaves the flag false, and the "Aceptar" that follows still saves
        // the screen but adds no row to the stock log.
        EXPECT_FALSE(d->ControlExistenciasAceptado());
        d->cxBtnAceptarClick();
        Esperar();
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONTROL_EXISTENCIA || CONTROL_ENTREGAS FROM ALMACEN")), u"NS");
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BITACORA_EXISTENCIAS")), u"0");
        CerrarMarco();
    }
    // Accepted: one log row on "Aceptar", even after a refused first try.
    {
        Responder(QList<int>{mrOk});
        auto* d = AbrirDetalle();
        ASSERT_NE(d, nullptr);
        Pestana(d, d->Controles().TabParametros);
        Elegir(d->Controles().CmbControlExistencia, QStringLiteral("S"));
        EXPECT_EQ(mensajes_, QStringList{aviso});
        EXPECT_TRUE(d->ControlExistenciasAceptado());
        d->cxBtnAceptarClick();
        Esperar();
        // The row reads store 1, operation A, the fixed reason and user 1. It appears only after
        // "Aceptar"; accepting the warning merely sets the flag checked above.
        EXPECT_EQ(Filas(QStringLiteral("SELECT BIE_CODIGO, BIE_OPERACION, BIE_MOTIVO, BIE_USUARIO FROM "
                                       "BITACORA_EXISTENCIAS")),
                  QStringList{QStringLiteral("1|A|") + kMotivoControlExistencias + QStringLiteral("|1")});
        EXPECT_EQ(Valor(QStringLiteral("SELECT CONTROL_EXISTENCIA FROM ALMACEN")), u"S");
    }
}

TEST_F(Almacenes, CuentasDeLosMediosDePago) {
    Ejecutar(QStringLiteral("DELETE FROM ALMACENXMODALIDAD_PAGO"));
    // Each payment means the install already has gets the account 1105 and an empty NIIF account.
    // Number 90 is added afterwards, so it is the one without a row when the tab opens.
    Ejecutar(
        QStringLiteral("INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE, "
                       "CUENTA_CONTABLE_NIIF) SELECT 1, CODIGO, '1105', '' FROM MODALIDAD_PAGO"));
    const QStringList antes = Filas(QStringLiteral(
        "SELECT MODALIDAD_PAGO, CUENTA_CONTABLE, CUENTA_CONTABLE_NIIF FROM ALMACENXMODALIDAD_PAGO ORDER BY 1"));
    Ejecutar(QStringLiteral("INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (90, 'CRIPTO')"));
    const QString nueva = QStringLiteral(
        "SELECT CUENTA_CONTABLE || '|' || CUENTA_CONTABLE_NIIF FROM ALMACENXMODALIDAD_PAGO "
        "WHERE MODALIDAD_PAGO = 90");
    // "Cancelar" after tab changes leaves the table as it was.
    {
        auto* d = AbrirDetalle();
        ASSERT_NE(d, nullptr);
        Pestana(d, d->Controles().TabCuentas);
        // Opening the tab adds a row in memory for the payment means that has none, with account
        // 0, hence one more than the table holds. "Cancelar" must drop that row again.
        EXPECT_EQ(d->CdsCuentas().RecordCount(), antes.size() + 1);
        EXPECT_EQ(d->CdsCuentas()
                      .Lookup(QStringLiteral("MODALIDAD_PAGO"), {90}, QStringLiteral("CUENTA_CONTABLE"))
                      .toString(),
                  u"0");
        d->cxBtnCancelarClick();
        Esperar();
        EXPECT_EQ(Filas(QStringLiteral("SELECT MODALIDAD_PAGO, CUENTA_CONTABLE, CUENTA_CONTABLE_NIIF FROM "
                                       "ALMACENXMODALIDAD_PAGO ORDER BY 1")),
                  antes);
        CerrarMarco();
    }
    // The new payment means keeps its row (0, 0); an emptied account is deleted.
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    Pestana(d, d->Controles().TabCuentas);
    auto& cuentas = d->CdsCuentas();
    // Locate moves the cursor and the edits below act on the row it finds, so a miss has to stop
    // the test here.
    ASSERT_TRUE(cuentas.Locate(QStringLiteral("MODALIDAD_PAGO"), {1}));
    cuentas.Edit();
    // The NIIF account of this row was already empty, so clearing this one leaves it without any
    // account, which is the case where saving deletes the row.
    cuentas.FieldByName(QStringLiteral("CUENTA_CONTABLE")).Clear();
    cuentas.Post();
    ASSERT_TRUE(cuentas.Locate(QStringLiteral("MODALIDAD_PAGO"), {2}));
    cuentas.Edit();
    // No Post follows this edit: "Aceptar" has to take over a row still being edited, and the 2205
    // read at the end shows that it does.
    cuentas.FieldByName(QStringLiteral("CUENTA_CONTABLE_NIIF")).SetAsString(QStringLiteral("2205"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(nueva), u"0|0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALMACENXMODALIDAD_PAGO WHERE MODALIDAD_PAGO = 1")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CUENTA_CONTABLE_NIIF FROM ALMACENXMODALIDAD_PAGO WHERE MODALIDAD_PAGO = 2")),
              u"2205");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Almacenes, AutorretencionEnImpuestos) {
    Ejecutar(
        QStringLiteral("INSERT INTO RETE_CREE (CODIGO_ACT_ECONOMICA, NOMBRE_ACT_ECONOMICA, TARIFA_CREE) "
                       "VALUES (4711, 'COMERCIO AL POR MENOR', 0.8)"));
    Ejecutar(
        QStringLiteral("INSERT INTO RETE_CREE (CODIGO_ACT_ECONOMICA, NOMBRE_ACT_ECONOMICA, TARIFA_CREE) "
                       "VALUES (4712, 'COMERCIO DE ALIMENTOS', 0.4)"));
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET ACTIVIDAD_CREE = 4711, PORCENTAJE_CREE = 0.8"));
    Ejecutar(
        QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE) VALUES ('05001', '05001', "
                       "'MEDELLIN')"));
    // The two taxes start with the same rate and differ in type, 4 against 1. Only the first may
    // follow the store's percentage, so the second shows that the update is limited by type.
    Ejecutar(
        QStringLiteral("INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_TARIFA) VALUES "
                       "(900, 'AUTORRETENCION', 4, 0.8)"));
    Ejecutar(
        QStringLiteral("INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_TARIFA) VALUES "
                       "(901, 'OTRO', 1, 0.8)"));
    {
        auto* d = AbrirDetalle();
        ASSERT_NE(d, nullptr);
        auto& u = d->Controles();
        // The list drops down only with the name and NIT filled: else the
        // focus goes to the first empty one.
        u.EdtDescripcion->clear();
        // clear() empties the editor without the user's leaving it, so the link is told to write
        // the empty text; the click that follows must find the name missing.
        d->Enlace().Escribir(u.EdtDescripcion);
        QTest::mouseClick(u.CmbActividadCree, Qt::LeftButton);
        Esperar();
        EXPECT_TRUE(u.EdtDescripcion->hasFocus());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        prueba::TeclearYSalir(u.EdtDescripcion, QStringLiteral("TIENDA CENTRO"));
        // The city list drops down only once its editor has the focus.
        QTest::mouseClick(u.CmbCiudad, Qt::LeftButton);
        Esperar();
        EXPECT_TRUE(u.CmbCiudad->hasFocus());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        QTest::mouseClick(u.CmbCiudad, Qt::LeftButton);
        Esperar();
        EXPECT_NE(QApplication::activePopupWidget(), nullptr);
        // An open popup takes the keyboard and mouse input, so it is closed before the next
        // control is used.
        u.CmbCiudad->hidePopup();
        Esperar();
        // Choosing an activity brings its rate.
        Elegir(u.CmbActividadCree, QStringLiteral("4712"));
        EXPECT_EQ(u.EdtPorcentajeCree->text(), u"0.40");
        // Going back to 4711 brings its own rate, and the 1.1 typed afterwards replaces it; the
        // activity has to be chosen first, or it would overwrite the typed percentage.
        Elegir(u.CmbActividadCree, QStringLiteral("4711"));
        prueba::TeclearYSalir(d->Controles().EdtPorcentajeCree, QStringLiteral("1.1"));
        d->cxBtnAceptarClick();
        Esperar();
        // Multiplying by ten and casting gives whole numbers to compare: 1.1 becomes 11 for tax
        // 900, and the untouched 0.8 of tax 901 stays 8.
        EXPECT_EQ(Filas(QStringLiteral("SELECT IMP_CODIGO, CAST(IMP_TARIFA * 10 AS INTEGER) FROM IMPUESTOS WHERE "
                                       "IMP_CODIGO >= 900 ORDER BY 1")),
                  (QStringList{QStringLiteral("900|11"), QStringLiteral("901|8")}));
        CerrarMarco();
    }
    // Without an activity the percentage is stored null.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET ACTIVIDAD_CREE = NULL"));
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(CAST(PORCENTAJE_CREE AS VARCHAR(20)), 'NULO') FROM ALMACEN")),
              u"NULO");
}

TEST_F(Almacenes, DobleFuncionSoloConEliminarRegistro) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET ELIMINAR_REGISTRO = 'S', DOBLE_FUNCION = 'S'"));
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    Pestana(d, u.TabParametros);
    EXPECT_TRUE(u.ChkDobleFuncion->isVisible());
    EXPECT_TRUE(u.ChkDobleFuncion->isChecked());
    // Hiding the box is not enough: it must also be unchecked, or a function no longer on screen
    // would be stored as S. The two columns read together must give NN.
    Elegir(u.CmbEliminarRegistro, QStringLiteral("N"));
    EXPECT_FALSE(u.ChkDobleFuncion->isVisible());
    EXPECT_FALSE(u.ChkDobleFuncion->isChecked());
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT ELIMINAR_REGISTRO || DOBLE_FUNCION FROM ALMACEN")), u"NN");
}

TEST_F(Almacenes, DetalleSoloLectura) {
    // With no account rows stored, the count of 0 further down shows that the read-only detail
    // does not fill in the missing payment means as the modify mode does.
    Ejecutar(QStringLiteral("DELETE FROM ALMACENXMODALIDAD_PAGO"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Ctrl+D docks the detail inside the list and the same keys take it away. The focus has to
    // stay in the grid for the second press to reach it.
    QTest::keyClick(l->Grilla(), Qt::Key_D, Qt::ControlModifier);
    Esperar();
    auto* d = qobject_cast<TFrmPsDetalleCartillaAlmacenes*>(l->DetalleAcoplado());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Tag(), kModoDetalle);
    EXPECT_FALSE(d->CxBtnAceptar()->isVisible());
    EXPECT_FALSE(d->Controles().TabConsecutivos->isEnabled());
    EXPECT_EQ(d->Tabla().State(), datos::dsBrowse);
    EXPECT_EQ(d->Parametros().State(), datos::dsBrowse);
    EXPECT_TRUE(l->Grilla()->hasFocus());
    // While the detail is docked "Modificar" is disabled, so the row cannot be opened for editing
    // beside its read-only view; it comes back when the detail goes.
    EXPECT_FALSE(l->MnuModificar()->isEnabled());
    // Looking writes nothing.
    EXPECT_EQ(d->CdsCuentas().RecordCount(), 0);
    QTest::keyClick(l->Grilla(), Qt::Key_D, Qt::ControlModifier);
    Esperar();
    EXPECT_EQ(l->DetalleAcoplado(), nullptr);
    EXPECT_TRUE(l->MnuModificar()->isEnabled());
}

// ---- The consecutive dialog through the store's "Cambiar" ------------------------------------------

TEST_F(Almacenes, DialogoDeConsecutivos) {
    // The by-parts flag S is what shows the "Cambiar" button clicked all through this test.
    Ejecutar(
        QStringLiteral("UPDATE ALMACEN SET CONSECUTIVOXPARTES = 'S', PREFIJO_FACTURA = 'SETP', "
                       "CONSECUTIVO_FACTURA = '1', CONSECUTIVO_FACTURAF = '1000'"));
    // An active definition for the prefix SETP. It plays no part until the blank case near the
    // end, which has to ask before switching it off.
    Ejecutar(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO) "
                       "VALUES ('SETP', 1, 1, 1, 1)"));
    auto* d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    auto& u = d->Controles();
    Pestana(d, u.TabConsecutivos);
    const QString pregunta = QStringLiteral("Confirmación | ") + kPreguntaCambiarConsecutivos;

    // Last number equal to the first is emptied; a first number of 0 keeps
    // "Aceptar" disabled; with a shift open "Aceptar" refuses and stays open.
    TurnoAbierto();
    // Set on the last line of the action, it proves that the dialog opened and the whole action
    // ran; without it, a dialog that did not open would leave its checks unrun.
    bool probado = false;
    ConDialogo([&](TFrmPsMantenimientoConsecutivos* c) {
        EXPECT_EQ(c->windowTitle(), u"Mantenimiento de consecutivos");
        EXPECT_FALSE(c->BtnAceptar()->isEnabled());
        EXPECT_EQ(c->EdtPrefijo()->maxLength(), 4);
        QTest::keyClicks(c->EdtConsecutivoInicial(), QStringLiteral("0"));
        EXPECT_FALSE(c->BtnAceptar()->isEnabled());
        c->EdtConsecutivoInicial()->clear();
        // Typed key by key so that the editor can refuse the letter: "5x" leaves 5.
        QTest::keyClicks(c->EdtConsecutivoInicial(), QStringLiteral("5x"));
        EXPECT_EQ(c->EdtConsecutivoInicial()->text(), u"5");
        EXPECT_TRUE(c->BtnAceptar()->isEnabled());
        // setText moves no focus, so the exit handler is called by hand. A last number equal to
        // the first, 5 and 5, is emptied.
        c->EdtConsecutivoFinal()->setText(QStringLiteral("5"));
        c->EdtConsecutivoFinalExit();
        EXPECT_EQ(c->EdtConsecutivoFinal()->text(), u"");
        c->BtnAceptarClick();
        EXPECT_TRUE(c->isVisible());
        probado = true;
    });
    u.BtnCambiarPos->click();
    Esperar();
    EXPECT_TRUE(probado);
    EXPECT_EQ(mensajes_, (QStringList{pregunta, QStringLiteral("Información | ") + kTurnosAbiertosConsecutivo}));
    EXPECT_EQ(u.EdtConsecutivoFacturaf->text(), u"1000");
    Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));

    // A prefix of the sale invoice is refused and nothing is written.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET PREFIJO_FACTURAD = 'FEV'"));
    mensajes_.clear();
    ConDialogo([&](TFrmPsMantenimientoConsecutivos* c) {
        QTest::keyClicks(c->EdtPrefijo(), QStringLiteral("FEV"));
        QTest::keyClicks(c->EdtConsecutivoInicial(), QStringLiteral("10"));
        c->BtnAceptarClick();
        // A refused prefix closes the dialog, whereas an open shift or a used first number leaves
        // it open for another try.
        EXPECT_FALSE(c->isVisible());
    });
    u.BtnCambiarPos->click();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{pregunta, QStringLiteral("Información | ") + kPrefijoFacturaExiste}));
    EXPECT_EQ(u.EdtPrefijoFactura->text(), u"SETP");

    // A first number an invoice of the class already has keeps it open.
    Ejecutar(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, USUARIO, TURNO, "
                       "TIPO_FACTURA) VALUES (1, 'NUEV7', '2025-03-05', 1, 1, 1, 1)"));
    mensajes_.clear();
    ConDialogo([&](TFrmPsMantenimientoConsecutivos* c) {
        // Enter goes on to the next editor.
        QTest::keyClicks(c->EdtPrefijo(), QStringLiteral("NUEV"));
        QTest::keyClick(c->EdtPrefijo(), Qt::Key_Return);
        EXPECT_EQ(c->focusWidget(), c->EdtConsecutivoInicial());
        // "007" is read as 7 and joined to the prefix as NUEV7, the invoice just inserted;
        // comparing the text as typed would have missed it.
        QTest::keyClicks(c->EdtConsecutivoInicial(), QStringLiteral("007"));
        c->BtnAceptarClick();
        EXPECT_TRUE(c->isVisible());
    });
    u.BtnCambiarPos->click();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{pregunta, QStringLiteral("Información | ") + kConsecutivoFacturaExiste}));
    EXPECT_EQ(u.EdtPrefijoFactura->text(), u"SETP");

    // A free prefix and range are written into the editors after the question.
    mensajes_.clear();
    ConDialogo([&](TFrmPsMantenimientoConsecutivos* c) {
        // The fifth letter is cut off by the editor's limit of four, so the prefix written back is
        // NUEV; the first number "0010" comes back as 10.
        QTest::keyClicks(c->EdtPrefijo(), QStringLiteral("NUEVO"));
        QTest::keyClicks(c->EdtConsecutivoInicial(), QStringLiteral("0010"));
        QTest::keyClicks(c->EdtConsecutivoFinal(), QStringLiteral("500"));
        c->BtnAceptarClick();
    });
    u.BtnCambiarPos->click();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{pregunta, QStringLiteral("Confirmación | ") + kConfirmarCambioConsecutivos}));
    EXPECT_EQ(u.EdtPrefijoFactura->text(), u"NUEV");
    EXPECT_EQ(u.EdtConsecutivoFactura->text(), u"10");
    EXPECT_EQ(u.EdtConsecutivoFacturaf->text(), u"500");

    // Blank with an active definition of the prefix: asked, deactivated, and
    // the store's "Cancelar" undoes it.
    d->cxBtnCancelarClick();
    Esperar();
    CerrarMarco();
    // The old detail went with its frame, and u refers to its controls. The new window gets its
    // own reference v, and u must not be used from here on.
    d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    auto& v = d->Controles();
    Pestana(d, v.TabConsecutivos);
    ConDialogo([&](TFrmPsMantenimientoConsecutivos* c) {
        // Marking blank enables "Aceptar" without a first number and locks the prefix, since the
        // whole group, prefix and both numbers, is going to be emptied.
        c->ChkEnBlanco()->click();
        EXPECT_TRUE(c->BtnAceptar()->isEnabled());
        EXPECT_FALSE(c->EdtPrefijo()->isEnabled());
        c->BtnAceptarClick();
    });
    v.BtnCambiarPos->click();
    Esperar();
    EXPECT_EQ(mensajes_, (QStringList{pregunta, QStringLiteral("Advertencia | ") + kDefinicionActivaEnBlanco,
                                      QStringLiteral("Confirmación | ") + kConfirmarCambioConsecutivos}));
    EXPECT_EQ(v.EdtPrefijoFactura->text(), u"");
    EXPECT_EQ(v.EdtConsecutivoFactura->text(), u"");
    EXPECT_EQ(v.EdtConsecutivoFacturaf->text(), u"");
    // The deactivation waits in the screen's transaction.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FDO_ACTIVO FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = 'SETP'")), u"1");
    d->cxBtnCancelarClick();
    Esperar();
    // The value is 1 before and after "Cancelar": the first reading shows the change was not yet
    // committed, this one that it was discarded, along with the emptied prefix.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FDO_ACTIVO FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = 'SETP'")), u"1");
    EXPECT_EQ(Valor(QStringLiteral("SELECT PREFIJO_FACTURA FROM ALMACEN")), u"SETP");

    // Without an active definition nothing is asked; "Aceptar" stores the empty group.
    Ejecutar(QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_ACTIVO = 0"));
    CerrarMarco();
    d = AbrirDetalle();
    ASSERT_NE(d, nullptr);
    Pestana(d, d->Controles().TabConsecutivos);
    ConDialogo([&](TFrmPsMantenimientoConsecutivos* c) {
        c->ChkEnBlanco()->click();
        c->BtnAceptarClick();
    });
    d->Controles().BtnCambiarPos->click();
    Esperar();
    // With the definition inactive the warning drops out, and just the opening question and the
    // final confirmation remain.
    EXPECT_EQ(mensajes_, (QStringList{pregunta, QStringLiteral("Confirmación | ") + kConfirmarCambioConsecutivos}));
    d->cxBtnAceptarClick();
    Esperar();
    // COALESCE is applied to each column because joining a null with || makes the whole text null.
    // N|N|N shows that the three columns are stored as null and not as empty texts.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(PREFIJO_FACTURA, 'N') || '|' || COALESCE(CONSECUTIVO_FACTURA, "
                                   "'N') || '|' || COALESCE(CONSECUTIVO_FACTURAF, 'N') FROM ALMACEN")),
              u"N|N|N");
}

}  // namespace
