// The physical-count adjustment screen offscreen through the menu on copies
// of the shared install: a count through the picker and the count dialog,
// stored and printed to a PDF, the dialog's and the header's checks, a line
// the database refuses, leaving without a trace beside another screen's
// pending work, a shortage, and the barcode count sheet.
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteFisico.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/UntImpresorFormas.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <map>

using namespace datos;

namespace {

[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

class Ajuste : public prueba::PruebaCaptura {
protected:
    void SetUp() override {
        PruebaCaptura::SetUp();
        // Five units of PANELA at 100 ten days ago; ARROZ has no stock and no cost.
        Ejecutar(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), Dia(-10), 5));
        Ejecutar(QStringLiteral("UPDATE LISTA_DOCUMENTOS SET FORMATO_IMPRESION = 11 WHERE TIPO = 'IF'"));
    }
    static QString Dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }
    // The screen of option 1268 with the type chosen and the lines started.
    TFrmPsCapturaDocumentosAjusteFisico* Abrir(const QString& tipo = QStringLiteral("IF")) {
        return AbrirCaptura<TFrmPsCapturaDocumentosAjusteFisico>(1268, tipo);
    }
    // The next picker chooses the product and its count dialog gets what
    // dialogo does (the count typed by default); abierto tells whether the
    // dialog was still open after it.
    void ElegirYContar(int codigo, std::function<void(TFrmPsConteoFisico&)> dialogo, bool* abierto = nullptr) {
        QTimer::singleShot(0, [codigo, dialogo, abierto] {
            auto* l = qobject_cast<TFrmPsListaProductos*>(QApplication::activeModalWidget());
            if (!l)
                return;
            l->Productos().Locate(QStringLiteral("CODIGO"), {codigo});
            QTimer::singleShot(0, [dialogo, abierto] {
                auto* d = qobject_cast<TFrmPsConteoFisico*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                dialogo(*d);
                if (abierto)
                    *abierto = d->isVisible();
                if (d->isVisible())
                    d->reject();
            });
            l->Elegir();
        });
    }
    // A counted line: the picker opened by the name's first letters.
    void Contar(TFrmPsCapturaDocumentosAjusteFisico* f, int codigo, const QString& conteo, const QString& costo = {}) {
        ElegirYContar(codigo, [conteo, costo](TFrmPsConteoFisico& d) {
            Escribir(d.EdtConteo(), conteo);
            if (!costo.isEmpty() && d.isVisible())
                Escribir(d.EdtCosto(), costo);
        });
        TDBCaptura* g = f->ViewCaptura();
        QLineEdit* e = g->InplaceEditor();
        ASSERT_TRUE(e && e->isVisible());
        QTest::keyClicks(e, Inicio(codigo));
        Tecla(g, Qt::Key_Return);
    }
    // Rows of the screen's own transaction (not yet committed).
    QStringList Propias(TFrmPsCapturaAjuste* f, const QString& sql) {
        fb::Query q(f->Datos().Base(), f->Datos().Transaccion(), sql);
        QStringList r;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << q.FieldAt(i).AsString();
            r << v.join(u'|');
        }
        q.Close();
        return r;
    }

    QString total_;
};

TEST_F(Ajuste, UnConteoSeCapturaGuardaEImprime) {
    prueba::ImpresoraFalsa& falsa = ImprimirEnPdf();
    // The option opens the screen with the count types, closed to lines.
    QPointer<TFrmPsCapturaDocumentosAjusteFisico> f = Abrir(QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), u"Ajuste por inventario");
    ASSERT_EQ(f->CmbTipo()->count(), 1);
    EXPECT_EQ(f->CmbTipo()->itemText(0), u"IF");
    EXPECT_FALSE(f->ViewCaptura()->isEnabled());
    EXPECT_TRUE(f->MnuOrdenarNombre()->isChecked());
    f->CmbTipo()->setCurrentIndex(0);
    f->TipoElegido(0);
    EXPECT_EQ(f->EdtConsecutivo()->text(), u"00000001");
    EXPECT_FALSE(f->EdtConsecutivo()->isEnabled());
    EXPECT_EQ(f->EdtConcepto()->text(), u"AJUSTE POR INVENTARIO FISICO");
    f->EntrarLineas();
    prueba::Esperar();
    ASSERT_TRUE(f->ViewCaptura()->isEnabled());

    Contar(f, 101, QStringLiteral("3"));
    EXPECT_EQ(f->Documento().LineasGrabadas(), 1);
    // A product without cost keeps the dialog until one is typed.
    bool abierto = false;
    ElegirYContar(
        100,
        [](TFrmPsConteoFisico& d) {
            Escribir(d.EdtConteo(), QStringLiteral("2"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.EdtCosto()->isEnabled());
            Escribir(d.EdtCosto(), QStringLiteral("0"));
            EXPECT_TRUE(d.isVisible());
            Escribir(d.EdtCosto(), QStringLiteral("-250"));
            Escribir(d.EdtCosto(), QStringLiteral("250"));
        },
        &abierto);
    QTest::keyClicks(f->ViewCaptura()->InplaceEditor(), QStringLiteral("AR"));
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_FALSE(abierto);
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CODIGO, CONTEO, CANTIDAD, CLASE, PRECIO_UNITARIO, VALOR_TOTAL FROM "
                                        "TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("101|3|-2|S|100|200"), QStringLiteral("100|2|2|E|250|500")}));
    // Nothing is stored before finishing.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");

    ResponderSegun({{QStringLiteral("¿Terminó"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(mensajes_.contains(QStringLiteral("Confirmación | ¿Terminó el documento?")))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CODIGO, CANTIDAD, CLASE FROM TRANSACCIONES_INVENTARIO WHERE "
                                   "TIPO = 'IF' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("IF  00000001|101|-2|S"), QStringLiteral("IF  00000001|100|2|E")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, ENTRADAS, SALIDAS FROM PRODUCTO WHERE CODIGO IN (100, 101) "
                                   "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("100|2|0"), QStringLiteral("101|5|2")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000002");
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    for (const char* esperado : {"00000001", "PANELA", "ARROZ"})
        EXPECT_TRUE(texto.contains(QLatin1String(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(Ajuste, ComprobacionesDelConteoYDelNumero) {
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    const struct {
        const char* tecleado;
        const char* mensaje;
    } casos[] = {{"-4", "Error | El conteo no puede ser negativo"},
                 {"abc", "Error | En campo solo permite valores numericos"},
                 {"", "Error | En campo solo permite valores numericos"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        mensajes_.clear();
        bool abierto = false;
        QString valor;
        ElegirYContar(
            101,
            [&c, &valor](TFrmPsConteoFisico& d) {
                d.EdtConteo()->clear();
                Escribir(d.EdtConteo(), QLatin1String(c.tecleado));
                valor = d.EdtConteo()->text();
            },
            &abierto);
        f->MostrarLista();
        EXPECT_EQ(mensajes_, QStringList{QString::fromUtf8(c.mensaje)});
        // The count became 0 and the dialog waited for the right one.
        EXPECT_EQ(valor, u"0");
        EXPECT_TRUE(abierto);
    }
    // Given up, the line holds no product and nothing was written.
    EXPECT_FALSE(f->Documento().LineaConProducto());
    EXPECT_EQ(f->Documento().LineasGrabadas(), 0);

    // A count typed into the grid passes the same checks.
    Contar(f, 101, QStringLiteral("4"));
    TClientDataSet& c = f->Documento().CdsCaptura;
    ASSERT_TRUE(c.Locate(QStringLiteral("CODIGO"), {101}));
    TDBCaptura* g = f->ViewCaptura();
    g->SetSelectedIndex(1);
    g->EntrarCelda();
    mensajes_.clear();
    Escribir(g, QStringLiteral("-1"));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | El conteo no puede ser negativo")});
    Escribir(g, QStringLiteral("6"));
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CONTEO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")),
              QStringList{QStringLiteral("6|1")});

    // A number in use.
    Ejecutar(QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                            "SUBCODIGO, CANTIDAD, TIPO) VALUES ('IF  00000001', '%1', 1, 1, 100, 1, 0, 'IF')")
                 .arg(Dia(-3)));
    auto* h = Abrir(QString());
    ASSERT_NE(h, nullptr);
    h->CmbTipo()->setCurrentIndex(0);
    h->TipoElegido(0);
    mensajes_.clear();
    // Leaving the date, as the user does.
    h->EdtFecha()->setFocus();
    prueba::Esperar();
    h->EdtConcepto()->setFocus();
    prueba::Esperar();
    EXPECT_EQ(
        mensajes_,
        QStringList{QStringLiteral("Error | El documento 'IF  00000001' ya existe. Debe digitar otro consecutivo.")});
    EXPECT_TRUE(h->EdtConsecutivo()->isEnabled());
    // The date guards of the header.
    mensajes_.clear();
    (void)h->ValidarContraFechaInicial(QDate(2019, 12, 31));
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Advertencia | No puede seleccionar una fecha anterior a la inicial")});
}

// A line whose post failed was dropped without a word.
TEST_F(Ajuste, UnaLineaRechazadaMuestraElErrorYQueda) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_LINEA_PRUEBA 'Linea rechazada por la prueba'"));
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TI_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS BEGIN IF "
                       "(NEW.CODIGO = 100) THEN EXCEPTION E_LINEA_PRUEBA; END"));
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    mensajes_.clear();
    Contar(f, 100, QStringLiteral("2"), QStringLiteral("300"));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(u"Error | ")) << mensajes_.front().toStdString();
    EXPECT_TRUE(mensajes_.front().contains(u"Linea rechazada por la prueba")) << mensajes_.front().toStdString();
    TClientDataSet& c = f->Documento().CdsCaptura;
    EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 100);
    EXPECT_EQ(c.FieldByName(QStringLiteral("CONTEO")).AsFloat(), 2);
    EXPECT_EQ(f->LblNombre()->text(), u"ARROZ");
    EXPECT_TRUE(Propias(f, QStringLiteral("SELECT CODIGO FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")).isEmpty());
    // Deleted, it leaves a line to go on with.
    Responder(QList<int>{mrOk});
    Tecla(f->ViewCaptura(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(f->Documento().LineaConProducto());
    Contar(f, 101, QStringLiteral("5"));
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CODIGO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")),
              QStringList{QStringLiteral("101|0")});
}

TEST_F(Ajuste, SalirOTerminarDejanIntactaLaObraDeOtraPantalla) {
    Principal();
    TTransaccionPantalla otra(DMGlobal());
    fb::Query(otra.Base(), otra.Transaccion(),
              QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (77, 'CAJA', 'Unidad')"))
        .ExecQuery();
    QPointer<TFrmPsCapturaDocumentosAjusteFisico> f = Abrir();
    ASSERT_TRUE(f);
    Contar(f, 101, QStringLiteral("1"));
    Contar(f, 101, QStringLiteral("2"));
    ASSERT_EQ(f->Documento().LineasGrabadas(), 2);
    // Escape leaves no row behind.
    ResponderSegun({{QStringLiteral("Esta seguro"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Escape);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Confirmación | Esta seguro que desea salir de la captura del documento")));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTO_TRANSACCION WHERE DOCUMENTO STARTING 'IF'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT SALIDAS FROM PRODUCTO WHERE CODIGO = 101")), u"0");

    // Finishing commits this document only.
    f = Abrir();
    ASSERT_TRUE(f);
    Contar(f, 101, QStringLiteral("4"));
    ResponderSegun({{QStringLiteral("¿Terminó"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"1");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"0");
    otra.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"1");
}

TEST_F(Ajuste, UnFaltanteListaElArticuloYNoGuardaNada) {
    Ejecutar(QStringLiteral("UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'S'"));
    Ejecutar(QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                            "SUBCODIGO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE) VALUES "
                            "('SB  00000090', '%1', 1, 1, 101, 1, 'S', 4, 100, 400, 'SB', 'PANELA')")
                 .arg(Dia(-2)));
    auto* f = AbrirPantalla<TFrmPsCapturaDocumentosAjusteFisico>(1268);
    ASSERT_NE(f, nullptr);
    f->CmbTipo()->setCurrentIndex(0);
    f->TipoElegido(0);
    f->EdtFecha()->setDate(QDate::currentDate().addDays(-5));
    ASSERT_TRUE(f->SalirFecha());
    f->EntrarLineas();
    prueba::Esperar();
    Contar(f, 101, QStringLiteral("0"));
    QStringList lista;
    QTimer::singleShot(0, [&lista] {
        auto* d = qobject_cast<TFrmPsSinExistencia*>(QApplication::activeModalWidget());
        if (!d)
            return;
        TClientDataSet& filas = d->CdsSinExistencia();
        for (filas.First(); !filas.Eof(); filas.Next())
            lista << filas.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                         filas.FieldByName(QStringLiteral("CANTIDAD")).AsString();
        d->BtnAceptar()->click();
    });
    ResponderSegun({{QStringLiteral("¿Terminó"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Return);
    EXPECT_EQ(lista, QStringList{QStringLiteral("PANELA|5")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Documento().LineasGrabadas(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000001");
}

TEST_F(Ajuste, LaPlanillaCuentaPorCodigoDeBarras) {
    auto* f = Abrir();
    ASSERT_NE(f, nullptr);
    Contar(f, 100, QStringLiteral("9"), QStringLiteral("10"));
    // The sheet scans its barcodes, then closes from its menu.
    auto escanear = [this](QStringList codigos) {
        QTimer::singleShot(0, [this, codigos] {
            auto* p = qobject_cast<TFrmPsPlanillaInFisico*>(QApplication::activeModalWidget());
            if (!p)
                return;
            EXPECT_EQ(p->windowTitle(), u"   Planilla de captura por código de barras");
            for (const QString& c : codigos) {
                QLineEdit* e = p->GrdPlanilla()->InplaceEditor();
                ASSERT_TRUE(e && e->isVisible()) << c.toStdString();
                QTest::keyClicks(e, c);
                Tecla(p->GrdPlanilla(), Qt::Key_Return);
            }
            total_ = p->LblTotal()->text();
            p->MnuCerrar()->trigger();
        });
    };
    ResponderSegun({{QStringLiteral("Al abrir la planilla"), mrYes}});
    escanear({QStringLiteral("7700101"), QStringLiteral("7700101"), QStringLiteral("999"), QStringLiteral("7700101"),
              QStringLiteral("7700101"), QStringLiteral("7700101")});
    Tecla(f->ViewCaptura(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Confirmación | Al abrir la planilla de captura se borrarán los "
                                          "registros existentes.\r¿Desea continuar?")))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Error | El código de barras 999 no existe en la cartilla de productos.")))
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(total_, u"5.00");
    // The line counted before is gone; one line for the five scans.
    const QString sql = QStringLiteral(
        "SELECT CODIGO, CONTEO, CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = "
        "'IF' ORDER BY CODIGO");
    EXPECT_EQ(Propias(f, sql), QStringList{QStringLiteral("101|5|0")});

    // Opened again it keeps its rows, and closing rebuilds the lines from all of them.
    escanear({QStringLiteral("7700100")});
    Tecla(f->ViewCaptura(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(total_, u"6.00");
    EXPECT_EQ(Propias(f, sql), (QStringList{QStringLiteral("100|1|1"), QStringLiteral("101|5|0")}));
    EXPECT_EQ(f->Documento().LineasGrabadas(), 2);
}

}  // namespace
