// The entry and exit capture screen offscreen through the menu on copies of
// the shared install: both directions, a whole entry typed, stored and
// printed to a PDF, the header's and the cells' checks, the cost columns of a
// user who may not see them, an exit above stock, two screens and the
// picker, leaving without storing, and the modification of a stored entry.
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/UntImpresorFormas.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <map>

using namespace datos;

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Every test here shares the fixture's mensajes_ list, where each message box leaves one entry
// written as "Title | text". Tests that compare the whole list for equality after an earlier step
// clear it first, or older messages would break the comparison.
class Captura : public prueba::PruebaCaptura {
protected:
    // With tipo left empty the screen opens with no document type chosen and its grid disabled;
    // with a type given, the grid is ready for typing.
    TFrmPsCapturaDocumentos* Abrir(int opcion, const QString& tipo = {}) {
        return AbrirCaptura<TFrmPsCapturaDocumentos>(opcion, tipo);
    }
    // Quantity and price go in as text, the way a user types them, so the grid's own parsing and
    // checks are part of what is tested.
    void Linea(TFrmPsCapturaDocumentos* f, int codigo, const QString& cantidad, const QString& precio) {
        LineaGrilla(f->ViewCaptura(), codigo, cantidad, precio);
    }
};

TEST_F(Captura, LasOpcionesAbrenLaPantallaEnSuDireccion) {
    // Each row ties a menu option to the title and the exact list of types that its direction
    // offers. The lists are compared in order, so a type added to the shared install for either
    // direction has to be added here too.
    const struct {
        int opcion;
        const char* titulo;
        QStringList tipos;
    } casos[] = {{1266, "Entradas", {QStringLiteral("EB"), QStringLiteral("EM"), QStringLiteral("EN")}},
                 {1267, "Salidas", {QStringLiteral("SB")}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcion);
        auto* f = Abrir(c.opcion);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QLatin1String(c.titulo));
        QStringList tipos;
        for (int i = 0; i < f->CmbTipo()->count(); ++i)
            tipos << f->CmbTipo()->itemText(i);
        EXPECT_EQ(tipos, c.tipos);
        // No type was passed to Abrir, so the lines must stay closed until one is chosen.
        EXPECT_FALSE(f->ViewCaptura()->isEnabled());
        // The sale price item belongs to entries alone: visible for 1266, not for 1267.
        EXPECT_EQ(f->MnuPrecioVenta()->isVisible(), c.opcion == 1266);
        // The picker opens sorted by name: the screen's item says so.
        EXPECT_TRUE(f->MnuOrdenarNombre()->isChecked());
    }
    // Opening either screen must not raise a message. The joined list is printed on failure so
    // that the text of an unexpected one can be read.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Follows one entry from the empty grid to the database and the PDF, then repeats it with a type
// that has no print layout. The order matters: the numbers checked at the end depend on each
// document having been stored once.
TEST_F(Captura, UnaEntradaSeCapturaGuardaEImprime) {
    prueba::ImpresoraFalsa& falsa = ImprimirEnPdf();
    // The screen goes away once its document is stored. A QPointer turns null when its object is
    // destroyed, which lets the test check the closing without touching a dead pointer.
    QPointer<TFrmPsCapturaDocumentos> f = Abrir(1266, QStringLiteral("EN"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->EdtConsecutivo()->text(), u"00000001");
    // The number comes from the type's stored consecutive and cannot be typed over while it is
    // free; a number already used opens the field, as a later test checks.
    EXPECT_FALSE(f->EdtConsecutivo()->isEnabled());
    EXPECT_EQ(f->LblNombreTipo()->text(), u"ENTRADA NORMAL");
    EXPECT_EQ(f->LblClase()->text(), u"ENTRADA DE BODEGA");
    TDBCaptura* g = f->ViewCaptura();
    ASSERT_TRUE(g->isEnabled());
    // Enter on the only empty row opens the picker.
    QString apertura;
    // The pick is arranged before the key that opens the picker, because the product has to be in
    // the line by the time the next text is typed.
    ElegirAlMostrar(101, &apertura);
    Tecla(g, Qt::Key_Return);
    EXPECT_EQ(apertura, u"lista");
    // After the pick the typing goes on in the quantity and then in the price, without choosing a
    // cell.
    Escribir(g, QStringLiteral("2.5"));
    Escribir(g, QStringLiteral("1000"));
    Linea(f, 100, QStringLiteral("1"), QStringLiteral("200"));
    EXPECT_EQ(f->LblTotalArticulos()->text(), u"Total de artículos: 3");
    // The answers are found by the start of each question and must be in place before Return. Yes
    // ends the document; No declines the suppliers' notebook, so the screen can close.
    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}, {QStringLiteral("¿Desea ingresar"), mrNo}});
    // The same key that opened the picker on the first empty row now asks whether the document is
    // finished, because there are lines already.
    Tecla(g, Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Confirmación | ¿Termino el documento?"),
                                      QStringLiteral("Confirmación | ¿Desea ingresar información al cuaderno de "
                                                     "proveedores?")}));
    // DOCUMENTO is the type padded to four characters followed by the eight-digit number. The
    // amounts follow from what was typed: 2.5 x 1000 = 2500 with 19 % VAT 475, and 1 x 200 = 200
    // with VAT 38.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CONSECUTIVO, CODIGO, CANTIDAD, VALOR_TOTAL, VALOR_IVA FROM "
                                   "TRANSACCIONES_INVENTARIO ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("EN  00000001|1|101|2.5|2500|475"),
                           QStringLiteral("EN  00000001|2|100|1|200|38")}));
    // Only codes were picked or typed; the product's name must be stored in the line as well.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NOMBRE FROM TRANSACCIONES_INVENTARIO ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("PANELA"), QStringLiteral("ARROZ")}));
    // Storing number 1 moves the type's consecutive on to 2.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EN'")), u"00000002");
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const char* esperado : {"00000001", "PANELA", "ARROZ"})
        EXPECT_TRUE(texto.contains(QLatin1String(esperado))) << esperado << "\n" << texto.toStdString();

    // A type without a layout stores its document and says so.
    mensajes_.clear();
    // The pointer is null at this point, so it can be used again for the second screen.
    f = Abrir(1266, QStringLiteral("EM"));
    ASSERT_TRUE(f);
    Linea(f, 101, QStringLiteral("1"), QStringLiteral("10"));
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    // The list is searched, not compared whole, because the questions asked on closing are
    // recorded in it too.
    EXPECT_TRUE(mensajes_.contains(
        QStringLiteral("Información | No existe el formato de impresion. Verifique en la lista de documentos.")))
        << mensajes_.join(u'\n').toStdString();
    // The number moves on even though nothing could be printed: storing does not depend on the
    // layout.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EM'")), u"00000002");
}

TEST_F(Captura, ComprobacionesDelEncabezadoYDeLasCeldas) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'S'"));
    auto* f = Abrir(1266);
    ASSERT_NE(f, nullptr);
    const int en = f->CmbTipo()->findText(QStringLiteral("EM"));
    f->CmbTipo()->setCurrentIndex(en);
    // Qt does not emit activated() when the index is set from code, so the screen's handler is
    // called by hand to have the choice take effect.
    f->TipoElegido(en);
    // Each action must raise exactly one message. The blank number comes last because it leaves
    // the header unfinished, and the checks after the loop rely on that state.
    const struct {
        const char* caso;
        std::function<void()> accion;
        const char* mensaje;
    } casos[] = {
        {"fecha anterior a la inicial", [&] { (void)f->ValidarContraFechaInicial(QDate(2019, 12, 31)); },
         "Advertencia | No puede seleccionar una fecha anterior a la inicial"},
        {"fecha futura",
         [&] {
             f->EdtFecha()->setDate(QDate::currentDate().addDays(3));
             f->SalirFecha();
         },
         "Advertencia | No puede seleccionar una fecha posterior a la fecha actual"},
        {"consecutivo en blanco",
         [&] {
             f->EdtConsecutivo()->clear();
             f->EntrarLineas();
         },
         "Advertencia | El consecutivo del documento esta en blanco. Por favor verifique"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        mensajes_.clear();
        c.accion();
        EXPECT_EQ(mensajes_, QStringList{QString::fromUtf8(c.mensaje)});
    }
    // The date three days ahead was refused and the field holds today again.
    EXPECT_EQ(f->EdtFecha()->date(), QDate::currentDate());
    // EntrarLineas refused the blank number, so the lines were never opened.
    EXPECT_FALSE(f->ViewCaptura()->isEnabled());

    // Quantity 0 in an entry and in an exit.
    for (const auto& [opcion, tipo, mensaje] :
         {std::tuple{1266, "EN", "Error | La cantidad debe ser mayor a cero (0)."},
          std::tuple{1267, "SB", "Error | La cantidad no puede ser cero (0)."}}) {
        SCOPED_TRACE(tipo);
        // Fifty units of PANELA are put in stock directly, so that the exit has something to take
        // from. Both passes use the same document number, hence the deletion at the end of each.
        Ejecutar(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), QStringLiteral("2024-01-02"), 50));
        auto* s = Abrir(opcion, QLatin1String(tipo));
        ASSERT_NE(s, nullptr);
        TDBCaptura* g = s->ViewCaptura();
        ElegirAlMostrar(101);
        Tecla(g, Qt::Key_Return);
        mensajes_.clear();
        Escribir(g, QStringLiteral("0"));
        EXPECT_EQ(mensajes_, QStringList{QString::fromUtf8(mensaje)});
        // The refused 0 does not stay in the record: the line holds a quantity of 1.
        EXPECT_EQ(s->Documento().CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 1);
        Ejecutar(QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO"));
    }
}

TEST_F(Captura, ElUsuarioSinCostosNoVeLasColumnasDePrecio) {
    // The flag is taken from every user, yet user 1 must go on seeing the costs: the exemption
    // goes by the user's code, not by the flag.
    Ejecutar(QStringLiteral("UPDATE USUARIO SET MOSTRAR_COSTOS_INVENTARIO = 'N'"));
    for (int usuario : {1, 2}) {
        SCOPED_TRACE(usuario);
        Principal();
        // The code is set after Principal() and before the screen opens, since the columns are
        // checked as soon as it has opened.
        UsuarioSystema.Codigo = usuario;
        auto* f = Abrir(1266, QStringLiteral("EN"));
        ASSERT_NE(f, nullptr);
        TDBCaptura* g = f->ViewCaptura();
        const TModeloDataSet* m = g->Modelo();
        for (const char* campo : {"PRECIO_UNITARIO", "VALOR_TOTAL"}) {
            const int c = m->ColumnaDeCampo(QLatin1String(campo));
            // The price columns stay in the model for every user; only the grid hides them. A
            // column absent from the model would be a different failure, so it is ruled out first.
            ASSERT_GE(c, 0);
            EXPECT_EQ(g->isColumnHidden(c), usuario != 1) << campo;
        }
        EXPECT_EQ(f->CostosVisibles(), usuario == 1);
    }
}

TEST_F(Captura, UnaSalidaSobreLaExistenciaListaElArticuloUnaVez) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'S'"));
    Ejecutar(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), QDate::currentDate().toString(Qt::ISODate), 5));
    auto* f = Abrir(1267, QStringLiteral("SB"));
    ASSERT_NE(f, nullptr);
    // Each line alone passes; together they exceed the stock.
    Linea(f, 101, QStringLiteral("3"), QStringLiteral("100"));
    // 3 + 4 = 7 against a stock of 5: neither line goes over by itself, so only a check that adds
    // up the lines of one product can refuse the document.
    Linea(f, 101, QStringLiteral("4"), QStringLiteral("100"));
    QStringList lista;
    // The timer is queued before the key because the list is modal and holds the test inside Tecla
    // until it is closed. If some other window is active the lambda leaves at once, lista stays
    // empty and the comparison below fails.
    QTimer::singleShot(0, [&lista] {
        auto* d = qobject_cast<TFrmPsSinExistencia*>(QApplication::activeModalWidget());
        if (!d)
            return;
        lista << d->windowTitle();
        TClientDataSet& filas = d->CdsSinExistencia();
        for (filas.First(); !filas.Eof(); filas.Next())
            lista << filas.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                         filas.FieldByName(QStringLiteral("CANTIDAD")).AsString();
        d->BtnAceptar()->click();
    });
    ResponderSegun({{QStringLiteral("¿Termino"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    // One row with the sum of 7, not one row for each line.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("Articulos sin existencia"), QStringLiteral("PANELA|7")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'SB'")), u"0");
    // After the refusal the screen stays open with its document, and no line has been written.
    EXPECT_TRUE(f->isVisible());
}

// The picker copied into the capture screen made last, whichever opened it.
TEST_F(Captura, ConDosPantallasLaEleccionVuelveALaQueAbrioLaLista) {
    auto* a = Abrir(1266, QStringLiteral("EN"));
    auto* b = Abrir(1266, QStringLiteral("EM"));
    ASSERT_TRUE(a && b);
    // The picker was made by the screen opened last; a pick for the first lands there.
    ElegirAlMostrar(100);
    a->MostrarLista();
    EXPECT_EQ(a->Documento().CdsCaptura.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);
    // The second screen's line must stay untouched, with its code still 0.
    EXPECT_EQ(b->Documento().CdsCaptura.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 0);
    ElegirAlMostrar(101);
    b->MostrarLista();
    EXPECT_EQ(b->Documento().CdsCaptura.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 101);
    EXPECT_EQ(a->Documento().CdsCaptura.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);

    // Another screen's uncommitted work stays pending when this one is left.
    TTransaccionPantalla otra(DMGlobal());
    // This row is written in a transaction of its own and left uncommitted while the first screen
    // is closed.
    fb::Query(otra.Base(), otra.Transaccion(),
              QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (77, 'CAJA', 'Unidad')"))
        .ExecQuery();
    // Only this pointer is used to ask about the screen after Escape; the plain one would dangle
    // once it is destroyed.
    QPointer<TFrmPsCapturaDocumentos> va = a;
    Responder(QList<int>{mrYes});
    Tecla(a->ViewCaptura(), Qt::Key_Escape);
    EXPECT_TRUE(va.isNull());
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Confirmación | Esta seguro que desea salir de la captura del documento")));
    // Still 0: leaving the screen has not committed the other's work. The 1 after Confirmar()
    // shows that it was not rolled back either.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"0");
    otra.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"1");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO")), u"0");
}

// The used-number check counted with the registry's store code while the lines carry ALMACEN.CODIGO.
TEST_F(Captura, ElNumeroUsadoSeHallaConElCodigoDelAlmacen) {
    // The registry's store code (01) set apart from ALMACEN.CODIGO.
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CODIGO = 7"));
    // The number EN 00000001 is taken in store 7 while the type's consecutive still points to it,
    // so the screen proposes a number that is already in use.
    Ejecutar(
        QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                       "SUBCODIGO, CLASE, CANTIDAD, TIPO) VALUES ('EN  00000001', '2024-01-02', 7, 1, 101, 1, "
                       "'E', 1, 'EB')"));
    auto* f = Abrir(1266);
    ASSERT_NE(f, nullptr);
    const int en = f->CmbTipo()->findText(QStringLiteral("EN"));
    f->CmbTipo()->setCurrentIndex(en);
    f->TipoElegido(en);
    mensajes_.clear();
    // Leaving the date, as the user does.
    f->EdtFecha()->setFocus();
    // The events are let through between the two focus changes, so the date really gains the focus
    // before losing it and its leaving check runs.
    prueba::Esperar();
    f->EdtConcepto()->setFocus();
    prueba::Esperar();
    // The number suggested is the last one registered plus one: 1 gives 00000002.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(
                             "Error | El documento 'EN  00000001' ya aparece registrado en la base de datos, debe "
                             "digitar otro consecutivo.\r\nBasado en el ultimo consecutivo registrado se sugiere el "
                             "siguiente consecutivo: 'EN  00000002'")});
    EXPECT_TRUE(f->EdtConsecutivo()->isEnabled());
}

TEST_F(Captura, ModificacionDeUnaEntradaGuardada) {
    // The stored entry has one line, 2 x 1000 = 2000. The total, date, concept and document handed
    // to CrearModificacion below repeat this row and have to be changed along with it.
    Ejecutar(
        QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                       "SUBCODIGO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE, CONCEPTO) VALUES "
                       "('EN  00000001', '2024-03-07', 1, 1, 101, 1, 'E', 2, 1000, 2000, 'EB', 'PANELA', "
                       "'COMPRA')"));
    Principal();
    QPointer<TFrmPsCapturaDocumentos> f =
        TFrmPsCapturaDocumentos::CrearModificacion(nullptr, Moneda::DesdeEscalado(2000, 0), QDate(2024, 3, 7),
                                                   QStringLiteral("COMPRA"), QStringLiteral("EN  00000001"));
    prueba::Esperar();
    ASSERT_TRUE(f);
    // The type of a stored document cannot be changed, since it is part of its number.
    EXPECT_FALSE(f->CmbTipo()->isEnabled());
    EXPECT_EQ(f->EdtConsecutivo()->text(), u"00000001");
    EXPECT_EQ(f->EdtConcepto()->text(), u"COMPRA");
    f->EntrarLineas();
    prueba::Esperar();
    TClientDataSet& c = f->Documento().CdsCaptura;
    // Ctrl+D answered Cancel keeps the line and writes nothing.
    ASSERT_TRUE(c.Locate(QStringLiteral("CODIGO"), {101}));
    const int lineas = c.RecordCount();
    f->ViewCaptura()->SetSelectedIndex(0);
    // Cancel must be ready before Ctrl+D, which asks its question while the key is being handled.
    Responder(QList<int>{mrCancel});
    Tecla(f->ViewCaptura(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_EQ(mensajes_.back(), u"Confirmación | ¿Desea eliminar el registro?");
    EXPECT_EQ(c.RecordCount(), lineas);
    EXPECT_TRUE(c.Locate(QStringLiteral("CODIGO"), {101}));
    // A cancelled deletion leaves no trace in either place: no audit entry waiting in memory and
    // no row in the table of deletions.
    EXPECT_TRUE(f->Documento().AuditoriaPendiente().isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM BORRADO_ANULADO")), u"0");
}

}  // namespace
