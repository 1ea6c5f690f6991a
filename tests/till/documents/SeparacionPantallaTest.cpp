// The layaway list opened by function code 37 of a real capture screen on a
// started till (embedded engine): the refusal on a till connected by file,
// the search's messages, the popup's refusals and the advance screen it
// opens with the layaway's lines.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/RegistroCaja.h"
#include "till/documents/FrmPsEstLstSeparacion.h"
#include "till/documents/FrmPsEstSeparacion.h"

#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

class SeparacionPantalla : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        Tienda(QStringLiteral("UPDATE ALMACEN SET CLIENTE_OBLIGATORIO = 'N'"));
        ActivarFunciones({37});
        // Customer 800 has one layaway with a single line of 300 and customer 801 has none, which
        // gives the search both a hit and a known customer without results.
        for (const char* sql :
             {"INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('800', 'ANA')",
              "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('801', 'LUIS')",
              "INSERT INTO SEPARACIONM (SEM_ALMACEN, SEM_NUMERO_SEPARACION, SEM_FECHA, SEM_CLIENTE, "
              "SEM_TOTAL_NETO) VALUES (1, 'S-1', '2026-06-01', '800', 300)",
              "INSERT INTO SEPARACIOND (SED_ALMACEN, SED_NUMERO_SEPARACION, SED_CONSECUTIVO, SED_CODIGO_CONCEPTO, "
              "SED_SUBCODIGO, SED_TEXTO, SED_VALOR_TOTAL_CAPTURA) VALUES (1, 'S-1', 1, 10, 1, 'ARROZ', 300)"})
            Tienda(QString::fromLatin1(sql));
        // RegRutas is shared by the whole program and each test below changes Tipo, so the value
        // is kept here and put back in TearDown.
        tipo_ = RegRutas.Tipo;
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // From here on the boxes land in mensajes_ as "title | text". No test fills respuestas_,
        // as none of the boxes expected here needs a scripted answer.
        prueba::ResponderConGuion(mensajes_, respuestas_);
    }
    void TearDown() override {
        pantalla_.reset();
        RegRutas.Tipo = tipo_;
        CajaIniciada::TearDown();
    }
    // The boxes shown since the last call.
    QStringList Mensajes() {
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    // Builds the expected entry in the same form in which the boxes are collected.
    static QString Dlg(const char* tipo, const QString& texto) {
        return QString::fromUtf8(tipo) + QStringLiteral(" | ") + texto;
    }
    // Goes through the Return key instead of calling the search, so the key handling of the box is
    // tested too.
    static void Buscar(TFrmPsEstLstSeparacion& l, const char* id) {
        l.EdtBuscar()->setText(QString::fromLatin1(id));
        QTest::keyClick(l.EdtBuscar(), Qt::Key_Return);
    }

    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::deque<int> respuestas_;
    QChar tipo_;
};

TEST_F(SeparacionPantalla, CajaPorArchivosNoAbreLaLista) {
    RegRutas.Tipo = u'L';
    bool mostrada = false;
    // The comma expression sets the flag and then returns 0 as the dialog's result. Were a list
    // opened, it would be noted here instead of waiting for a user.
    pantalla_->MostrarDialogoCodigo = [&](QDialog&) { return mostrada = true, 0; };
    pantalla_->EjecutarFuncion(37);
    EXPECT_FALSE(mostrada);
    EXPECT_EQ(Mensajes(), QStringList{kTituloCaja + QStringLiteral(" | ") + kMensajeSeparacionSinRed});
}

TEST_F(SeparacionPantalla, BusquedasYRechazosDeLaLista) {
    RegRutas.Tipo = u'C';
    bool mostrada = false;
    // The whole conversation with the list runs inside this hook, which EjecutarFuncion calls at
    // the end of the test. The flag shows that it ran; otherwise the test would pass without
    // checking anything.
    pantalla_->MostrarDialogoCodigo = [&](QDialog& d) {
        mostrada = true;
        // A cast to a reference throws if the dialog is of another class, so function 37 opening
        // some other screen fails the test.
        auto& l = dynamic_cast<TFrmPsEstLstSeparacion&>(d);
        l.show();
        const struct {
            const char* id;
            QString mensaje;
        } casos[] = {
            {"", Dlg("Error", kMensajeSeparacionSinIdentidad)},
            {"999", Dlg("Advertencia", kMensajeSeparacionClienteNoExiste)},
            {"801", Dlg("Advertencia", kMensajeSeparacionSinSeparaciones)},
        };
        // None of the three searches finds a layaway, so the list is still empty for the popup
        // checks that follow.
        for (const auto& c : casos) {
            Buscar(l, c.id);
            EXPECT_EQ(Mensajes(), QStringList{c.mensaje}) << c.id;
        }
        // An empty list: both entries of the popup disabled and refused.
        l.PumSeparacionPopup();
        for (QAction* a : l.PumSeparacion()->actions())
            EXPECT_FALSE(a->isEnabled());
        // The handlers are called directly, past the disabled entries, to show that each refuses
        // by itself. Two calls give the same message twice.
        l.MnuAbonarClick();
        l.MnuFacturarClick();
        EXPECT_EQ(Mensajes(), QStringList(2, Dlg("Error", kMensajeSeparacionListaVacia)));

        // A successful search shows no box; its one row is what enables the popup's entries.
        Buscar(l, "800");
        EXPECT_TRUE(Mensajes().isEmpty());
        EXPECT_EQ(l.VstSugeridos()->model()->rowCount(), 1);
        l.PumSeparacionPopup();
        for (QAction* a : l.PumSeparacion()->actions())
            EXPECT_TRUE(a->isEnabled());
        // Without an "RC" document nothing opens.
        bool abierta = false;
        // Set before the refused attempt, so that abierta staying false means no screen was
        // opened. The checks inside run on the second attempt.
        l.MostrarPantalla = [&](QDialog& p) {
            abierta = true;
            auto& abono = dynamic_cast<TFrmPsEstSeparacion&>(p);
            EXPECT_EQ(abono.Abono().CdsSepara.RecordCount(), 1);
            EXPECT_EQ(abono.Abono().TotalSeparacion, Moneda::DesdeDouble(300));
            return 0;
        };
        // Renaming the document type hides the receipt counter without losing its row, so the
        // reverse update lets the same click succeed.
        Tienda(QStringLiteral("UPDATE LISTA_DOCUMENTOS SET TIPO_DOCUMENTO = 'RX' WHERE TIPO_DOCUMENTO = 'RC'"));
        l.MnuAbonarClick();
        EXPECT_FALSE(abierta);
        EXPECT_EQ(Mensajes(), QStringList{Dlg("Error", kMensajeSeparacionSinRecibo)});
        Tienda(QStringLiteral("UPDATE LISTA_DOCUMENTOS SET TIPO_DOCUMENTO = 'RC' WHERE TIPO_DOCUMENTO = 'RX'"));
        l.MnuAbonarClick();
        EXPECT_TRUE(abierta);
        // Esc in the grid empties the search and ends the list.
        QTest::keyClick(l.VstSugeridos(), Qt::Key_Escape);
        EXPECT_TRUE(l.EdtBuscar()->text().isEmpty());
        EXPECT_EQ(l.result(), int(QDialog::Rejected));
        return 0;
    };
    pantalla_->EjecutarFuncion(37);
    EXPECT_TRUE(mostrada);
}

}  // namespace
