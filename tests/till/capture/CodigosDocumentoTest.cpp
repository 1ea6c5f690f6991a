// The document function codes' checks before their screens open, from a real
// capture screen on a started networked till (embedded engine): each code in
// each state either refuses with its one box, opening nothing and leaving the
// document as it was, or opens its screen.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/documents/FrmFiltroConsulta.h"
#include "till/documents/FrmPsEstLstSeparacion.h"
#include "till/documents/FrmPsEstReImpresionDocumentos.h"
#include "till/documents/Separacion.h"
#include "till/login/IngresoCaja.h"
#include "till/returns/FrmPsEstDevFacturas.h"
#include "till/returns/FrmPsEstNotaDebitoFactura.h"
#include "till/returns/NotaDebito.h"

#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/CierresPrueba.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

class CodigosDocumento : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        IniciarVenta();
        if (HasFatalFailure())
            return;
        ActivarFunciones({10, 32, 37, 38, 39, 42});
        tipo_ = RegRutas.Tipo;
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->TerminarPrograma = [] {};
        pantalla_->LimpiarCaptura();
        // The screens of codes 37 and 39 go through here, the others are
        // modal dialogs the watch closes; both record the screen's class.
        pantalla_->MostrarDialogoCodigo = [this](QDialog& d) {
            abiertas_ << QString::fromLatin1(d.metaObject()->className());
            enUltimaLinea_ = C().CdsDetalle.RecNo() == C().CdsDetalle.RecordCount();
            return 0;
        };
        prueba::ResponderConGuion(mensajes_, respuestas_);
    }
    void TearDown() override {
        pantalla_.reset();
        RegRutas.Tipo = tipo_;
        CajaIniciada::TearDown();
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    // TEXTO of each line and the number on screen.
    QStringList Documento() {
        QStringList r{C().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString()};
        datos::TClientDataSet& d = C().CdsDetalle;
        for (int i = 0; i < d.RecordCount(); ++i)
            r << d.ValorVisible(i, d.IndiceCampo(QStringLiteral("TEXTO"))).toString();
        return r;
    }
    // A line on screen before the empty entry line.
    void Linea() {
        datos::TClientDataSet& d = C().CdsDetalle;
        d.Last();
        if (d.State() == datos::dsBrowse)
            d.Edit();
        d.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("ARTICULO"));
        d.Post();
        C().AgregarLineaVacia();
        d.Edit();
    }

    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::deque<int> respuestas_;
    QStringList abiertas_;
    bool enUltimaLinea_ = false;  // the capture's cursor as the screen showed
    QChar tipo_;
};

TEST_F(CodigosDocumento, RechazosAntesDeAbrirSuPantalla) {
    prueba::VigiaModal vigia([this](QDialog* w) {
        abiertas_ << QString::fromLatin1(w->metaObject()->className());
        w->done(QDialog::Rejected);
    });
    const QString caja = kTituloCaja + QStringLiteral(" | ");
    enum Estado { Vacio, ConLineas, Cotizacion, Separacion };
    const struct Caso {
        int codigo;
        QChar tipo;  // RegRutas.Tipo: 'C' networked, 'L' connected by file
        Estado estado;
        QString mensaje;  // the one box; empty: the screen opens
        const char* pantalla;
    } casos[] = {
        {10, u'L', Vacio,
         caja + QStringLiteral("No se puede traer cotizaciones cuando la caja tiene conexión por "
                               "archivos."),
         nullptr},
        {10, u'C', Cotizacion, caja + QStringLiteral("No se puede utilizar la funcion F10 en la cotización"), nullptr},
        {10, u'C', Separacion,
         caja + QStringLiteral("No se puede utilizar la funcion F10 en la separación de articulos"), nullptr},
        {10, u'C', ConLineas, {}, "TFrmFiltroConsulta"},
        {38, u'L', Vacio, caja + kMensajeSinRed, nullptr},
        {38, u'C', Vacio, {}, "TFrmPsEstReImpresionDocumentos"},
        {37, u'L', Vacio, caja + kMensajeSeparacionSinRed, nullptr},
        {37, u'C', ConLineas, {}, "TFrmPsEstLstSeparacion"},
        {32, u'C', ConLineas,
         caja + QStringLiteral("Debe terminar la factura que esta realizando o enviarla a espera antes de llamar la "
                               "devolución de factura."),
         nullptr},
        {32, u'L', Vacio, {}, "TFrmPsEstDevFacturas"},
        // Code 42 has no row-count refusal.
        {42, u'C', ConLineas, {}, "TFrmPsEstNotaEquivalente"},
        // The seeded store has no debit-note definition.
        {39, u'C', Vacio, QStringLiteral("Error | ") + kMensajeNotaDebitoSinDefinicion, nullptr},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(k.codigo).arg(k.tipo).arg(int(k.estado)).toStdString());
        RegRutas.Tipo = k.tipo;
        pantalla_->ReiniciarDocumento();
        C().EnCotizacion = k.estado == Cotizacion;
        C().EnSeparacion = k.estado == Separacion;
        if (k.estado == ConLineas)
            Linea();
        C().CdsDetalle.First();
        const QStringList antes = Documento();
        mensajes_.clear();
        abiertas_.clear();
        pantalla_->EjecutarFuncion(k.codigo);
        QCoreApplication::processEvents();
        if (k.mensaje.isEmpty()) {
            EXPECT_EQ(abiertas_, QStringList{QString::fromLatin1(k.pantalla)}) << mensajes_.join(u'\n').toStdString();
            // The layaway list opens on the last line.
            EXPECT_TRUE(k.codigo != 37 || enUltimaLinea_);
            continue;
        }
        EXPECT_EQ(mensajes_, QStringList{k.mensaje});
        EXPECT_TRUE(abiertas_.isEmpty()) << abiertas_.join(u' ').toStdString();
        if (k.codigo != 39) {
            EXPECT_EQ(Documento(), antes);
            EXPECT_EQ(C().EnCotizacion, k.estado == Cotizacion);
            EXPECT_EQ(C().EnSeparacion, k.estado == Separacion);
        }
    }
    C().EnCotizacion = C().EnSeparacion = false;
}

// Esc in the return or adjustment-note list drops the note: the capture
// restarts with the customer box back under the search kind's prompt, the
// number on screen kept for the next document, no quote left under way.
TEST_F(CodigosDocumento, NotaDeclinadaReiniciaLaCaptura) {
    auto* cliente = pantalla_->findChild<QLineEdit*>(QStringLiteral("EdtCliente"));
    auto* nombre = pantalla_->findChild<QLabel*>(QStringLiteral("LblNombreCliente"));
    ASSERT_TRUE(cliente && nombre);
    const struct Caso {
        int codigo;
        int busqueda;  // RgCliente: 0 identity, 1 name
        bool cotizacion;
        QString aviso;
    } casos[] = {
        {32, 0, false, QStringLiteral("Identidad del cliente")},
        {42, 1, false, QStringLiteral("Nombre del cliente")},
        // A quote's number comes from its own counter: not handed on.
        {32, 1, true, QStringLiteral("Nombre del cliente")},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(k.codigo).arg(k.busqueda).arg(k.cotizacion).toStdString());
        pantalla_->ReiniciarDocumento();
        pantalla_->ElegirBusquedaCliente(k.busqueda);
        C().EnCotizacion = k.cotizacion;
        const QString numero = k.cotizacion ? QStringLiteral("COT-77") : QStringLiteral("F-77");
        C().CdsMaestro.Edit();
        C().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
        C().CdsMaestro.Post();
        // A customer shown in place of the box, as a loaded document leaves it.
        pantalla_->MostrarClienteDocumento();
        QString lista;
        prueba::EnModal([&lista](QWidget* w) {
            auto* f = qobject_cast<TFrmPsEstDevFacturas*>(w);
            ASSERT_NE(f, nullptr);
            lista = QString::fromLatin1(f->metaObject()->className());
            QTest::keyClick(f, Qt::Key_Escape);  // code 14
        });
        mensajes_.clear();
        pantalla_->EjecutarFuncion(k.codigo);
        EXPECT_EQ(lista,
                  k.codigo == 32 ? QStringLiteral("TFrmPsEstDevFacturas") : QStringLiteral("TFrmPsEstNotaEquivalente"));
        EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
        EXPECT_NE(C().ModoCaptura, 9);
        EXPECT_EQ(C().CdsMaestro.FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger(), 0);
        EXPECT_FALSE(C().EnCotizacion);
        const QString nuevo = C().CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        EXPECT_EQ(nuevo == numero, !k.cotizacion) << nuevo.toStdString();
        EXPECT_TRUE(cliente->isEnabled());
        EXPECT_FALSE(cliente->isHidden());
        EXPECT_TRUE(nombre->isHidden());
        EXPECT_EQ(cliente->placeholderText(), k.aviso);
    }
}

}  // namespace
