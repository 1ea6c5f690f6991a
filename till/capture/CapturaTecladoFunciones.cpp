// The capture screen's keyboard side: the grid's layout and key handlers,
// the three option groups, the function-code dispatcher with its table of
// actions, and the document-type switches (TFrmPsEstCaptura, declared in
// FrmPsEstCaptura.h).
#include "till/capture/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/TeclasVirtuales.h"
#include "till/capture/DocumentoCaptura.h"
#include "till/capture/EntradaLinea.h"
#include "till/core/ControlesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FrmPsEstControlEntregas.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstCaptura.h"

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace datos;

namespace {

// Return lines (CANTIDAD below 0) in red: text fields 1 pixel from the
// left and top, amounts "0,.00" 3 pixels from the right, others blank.
class TDelegadoCaptura : public QStyledItemDelegate {
public:
    TDelegadoCaptura(TModeloDataSet* modelo, QObject* padre) : QStyledItemDelegate(padre), modelo_(modelo) {}

    // Looks up CANTIDAD in the data set on each paint, so the row's colour follows the current
    // quantity. A quantity of -2 is drawn here in red; 0, 3 or an empty quantity, which reads as
    // 0, goes to the standard painting.
    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        TDataSet* ds = modelo_->DataSet();
        TField* campo = modelo_->CampoDeColumna(indice.column());
        const int cantidad = ds && ds->Active() ? ds->IndiceCampo(QStringLiteral("CANTIDAD")) : -1;
        // The order of the tests matters: without a data set cantidad is -1, which ends the
        // condition before ds is used. Rows past RecordCount have no record to read and are
        // painted the standard way.
        if (!campo || cantidad < 0 || indice.row() >= ds->RecordCount() ||
            ds->ValorVisible(indice.row(), cantidad).toDouble() >= 0) {
            QStyledItemDelegate::paint(p, opcion, indice);
            return;
        }
        // The painter is shared with the other cells of the view, so the red pen must be undone by
        // the restore() at the end.
        p->save();
        p->fillRect(opcion.rect, opcion.palette.base());
        p->setPen(Qt::red);
        const QVariant valor = ds->ValorVisible(indice.row(), campo->Index());
        switch (campo->DataType()) {
        case ftString:
        case ftFixedChar:
        case ftMemo:
            p->drawText(opcion.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, valor.toString());
            break;
        case ftFloat:
        case ftCurrency:
            p->drawText(opcion.rect.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                        valor.isNull() ? QString() : FormatearImporte(valor.toDouble()));
            break;
        default: break;
        }
        p->restore();
    }

private:
    TModeloDataSet* modelo_;
};

// A group hides when it loses the focus.
class TFiltroGrupo : public QObject {
public:
    TFiltroGrupo(QObject* padre, std::function<void(QWidget*)> salida) : QObject(padre), salida_(std::move(salida)) {}

protected:
    // Returns false so that the widget still handles its own focus event. A popup taking the focus
    // does not count as leaving, and a group that is already hidden is skipped, so hiding it from
    // code does not run salida_ a second time.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason)
            if (auto* w = qobject_cast<QWidget*>(objeto); w && w->isVisible())
                salida_(w);
        return false;
    }

private:
    std::function<void(QWidget*)> salida_;
};

const QString kPruebasContingencia =
    QStringLiteral("Esta opción no esta disponible Para el proceso de pruebas de facturación electrónica.");

// Tells the two cells that hold typed numbers from the rest. No selected field counts as not a
// value cell. The key filter and the dispatcher both rely on it.
bool EsCampoValor(const TField* f) {
    return f && (f->FieldName().compare(QLatin1String("CANTIDAD"), Qt::CaseInsensitive) == 0 ||
                 f->FieldName().compare(QLatin1String("VR_UNITARIO"), Qt::CaseInsensitive) == 0);
}

}  // namespace

// ---- Set-up at creation ------------------------------------------------------------

void TFrmPsEstCaptura::PrepararTeclasCaptura() {
    TCapturaVenta& c = captura_;
    // Must come before any other InstalarFuncion call for this form: it empties every slot of the
    // table, so an action installed earlier would be lost.
    InstalarFuncionesCaptura();
    // A hook set beforehand is kept. The default is needed because ModoFacturaVenta calls
    // TerminarPrograma without testing whether it is empty.
    if (!TerminarPrograma)
        TerminarPrograma = [] { QCoreApplication::exit(1); };
    datos::TDBCaptura* g = ui_->GrdCaptura;
    g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines | dgAlwaysShowSelection);
    g->SetAppendRecord(true);
    g->SetSeleccionarTexto(true);
    // setItemDelegate does not take ownership; the grid as parent is what deletes the delegate.
    g->setItemDelegate(new TDelegadoCaptura(modelo_, g));
    g->OnKeyDown = [this](TDBCaptura&, int& tecla, Qt::KeyboardModifiers m) { TeclaAbajoGrilla(tecla, m); };
    g->OnKeyPress = [this](TDBCaptura&, QChar& caracter) { TeclaGrilla(caracter); };
    g->OnKeyUp = [this](TDBCaptura&, int& tecla, Qt::KeyboardModifiers) { TeclaArribaGrilla(tecla); };
    g->OnEnter = [this](TDBCaptura&) {
        ui_->BtnOpciones->setEnabled(false);
        ui_->BtnCliente->setEnabled(false);
    };
    g->OnReSize = [](TDBCaptura& grilla) { grilla.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); };
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Text typed into either number field goes through TextoNumero, which decides whether the
    // field takes it. Both fields must already exist in CdsDetalle when this runs.
    for (const char* n : {"CANTIDAD", "VR_UNITARIO"})
        c.CdsDetalle.FieldByName(QString::fromLatin1(n)).OnSetText = [this](TField& f, const QString& t) {
            TextoNumero(f, t);
        };

    // The option groups.
    auto* filtro = new TFiltroGrupo(this, [this](QWidget* grupo) {
        // The price list has to give the focus back to where it came from, so it leaves through
        // SalidaPrecio; the other two only hide.
        if (grupo == ui_->RgPrecio)
            SalidaPrecio();
        else
            grupo->hide();
    });
    for (QListWidget* grupo : {ui_->RgOpciones, ui_->RgPrecio, ui_->RgCliente}) {
        grupo->installEventFilter(filtro);
        // As tall as its items.
        grupo->setFixedHeight(grupo->sizeHintForRow(0) * grupo->count() + 2 * grupo->frameWidth() + 4);
        grupo->raise();
    }
    // Builds the slot shared by both signals of a list. The action hides its group, so the second
    // signal for the same choice finds it invisible and stops. Items disabled by ColocarGrupos are
    // refused here too.
    auto elegido = [](QListWidget* grupo, auto accion) {
        return [grupo, accion](QListWidgetItem* item) {
            // A click and an activation of the same choice run it once.
            if (!grupo->isVisible() || !item || !(item->flags() & Qt::ItemIsEnabled))
                return;
            // The action gets the row number, and ElegirOpcion switches on it: the order of the
            // items in the form is part of the logic, and moving one changes what it runs.
            accion(grupo->row(item));
        };
    };
    connect(ui_->RgOpciones, &QListWidget::itemClicked, this,
            elegido(ui_->RgOpciones, [this](int i) { ElegirOpcion(i); }));
    connect(ui_->RgOpciones, &QListWidget::itemActivated, this,
            elegido(ui_->RgOpciones, [this](int i) { ElegirOpcion(i); }));
    connect(ui_->RgPrecio, &QListWidget::itemClicked, this, elegido(ui_->RgPrecio, [this](int i) { ElegirPrecio(i); }));
    connect(ui_->RgPrecio, &QListWidget::itemActivated, this,
            elegido(ui_->RgPrecio, [this](int i) { ElegirPrecio(i); }));
    connect(ui_->RgCliente, &QListWidget::itemClicked, this,
            elegido(ui_->RgCliente, [this](int i) { ElegirBusquedaCliente(i); }));
    connect(ui_->RgCliente, &QListWidget::itemActivated, this,
            elegido(ui_->RgCliente, [this](int i) { ElegirBusquedaCliente(i); }));
    connect(ui_->BtnOpciones, &QToolButton::clicked, this, [this] {
        ui_->RgPrecio->hide();
        ui_->RgCliente->hide();
        AlternarGrupo(ui_->RgOpciones);
        // Opens with no row current, so the choice of an earlier visit is not left marked.
        if (ui_->RgOpciones->isVisible())
            ui_->RgOpciones->setCurrentRow(-1);
    });
    connect(ui_->BtnPrecio, &QToolButton::clicked, this, [this] {
        // Must be read before AlternarGrupo, which moves the focus to the list. SalidaPrecio uses
        // it to decide where the cashier returns.
        focoAntesPrecio_ = QApplication::focusWidget();
        ui_->RgOpciones->hide();
        ui_->RgCliente->hide();
        AlternarGrupo(ui_->RgPrecio);
    });
    connect(ui_->BtnCliente, &QToolButton::clicked, this, [this] {
        ui_->RgOpciones->hide();
        ui_->RgPrecio->hide();
        AlternarGrupo(ui_->RgCliente);
    });
    connect(ui_->BtnTeclas, &QToolButton::clicked, this, [this] {
        ui_->RgOpciones->hide();
        ui_->RgPrecio->hide();
        EjecutarFuncion(25);
    });
    ui_->RgPrecio->setCurrentRow(0);
    ui_->RgCliente->setCurrentRow(0);
}

// A second press closes the group. Opening places it again each time, since the form's width and
// the contingency permissions can change in between. The focus is essential: the filter hides a
// group when it loses the focus, so one that never had it would stay open.
void TFrmPsEstCaptura::AlternarGrupo(QWidget* grupo) {
    if (grupo->isVisible()) {
        grupo->hide();
        return;
    }
    ColocarGrupos();
    grupo->show();
    grupo->raise();
    grupo->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstCaptura::ColocarGrupos() {
    // Items 16 and 17 only where the store (or, for the POS one, the till)
    // allows contingency.
    auto habilitar = [](QListWidgetItem* item, bool si) {
        // Only the enabled bit changes; the item's other flags are kept.
        item->setFlags(si ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    };
    habilitar(ui_->RgOpciones->item(16), captura_.ContingenciaFepPermitida);
    habilitar(ui_->RgOpciones->item(17), captura_.ContingenciaFevPermitida);
    auto enPantalla = [this](QWidget* w) { return w->mapTo(this, QPoint(0, 0)); };
    // Keeps a group inside the form. With a form 800 wide and a group 200 wide, x is held between
    // 0 and 600, so -20 becomes 0 and 700 becomes 600. The inner qMax covers a group larger than
    // the form, which then starts at 0.
    auto dentro = [this](QWidget* grupo, QPoint p) {
        p.setX(qBound(0, p.x(), qMax(0, width() - grupo->width())));
        p.setY(qBound(0, p.y(), qMax(0, height() - grupo->height())));
        grupo->move(p);
    };
    const QPoint etiqueta = enPantalla(ui_->Label1);
    dentro(ui_->RgOpciones, QPoint(enPantalla(ui_->LblNumero).x() - 70, etiqueta.y() + ui_->Label1->height() + 20));
    dentro(ui_->RgPrecio, QPoint(90, enPantalla(ui_->PnlTotales).y() + 60));
    dentro(ui_->RgCliente, QPoint(30, 12));
}

// ---- Grid layout -----------------------------------------------------------------------

void TFrmPsEstCaptura::AgregarColumnaCaptura(const QString& campo, int ancho) {
    // SUBCODIGO is shown through NOMBRE_UNIDAD, and the swap comes before the title lookup so that
    // heading and data belong to the same field. Each column starts read-only;
    // ConfigurarGrillaCaptura opens the description and DecidirCapturaConValores the quantity and
    // price.
    const QString mostrado = campo == QLatin1String("SUBCODIGO") ? QStringLiteral("NOMBRE_UNIDAD") : campo;
    const TTituloColumna titulo = TituloColumnaCaptura(mostrado);
    TColumna col;
    col.FieldName = mostrado;
    col.Titulo = titulo.Titulo;
    col.AlineacionTitulo = int(titulo.Derecha ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    col.Ancho = ancho;
    col.ReadOnly = true;
    col.FuenteTitulo = QStringLiteral("Roboto Medium");
    col.TamanoTitulo = 9;
    col.ColorTitulo = 0x940B58;  // red 148, green 11, blue 88
    col.ConColorTitulo = true;
    col.FondoTitulo = 0xFFFFFF;
    col.ConFondoTitulo = true;
    modelo_->AgregarColumna(col);
}

void TFrmPsEstCaptura::ConfigurarGrillaCaptura() {
    const TDisenoGrilla d = DisenarGrillaCaptura(LeerConfiguracionCaptura(cajero_));
    // Emptied first, so a later call rebuilds the grid rather than adding the columns twice. The
    // order that follows is fixed: TEXTO is column 0, which is edited just below, and CANTIDAD is
    // column 1, the index DecidirCapturaConValores opens.
    modelo_->SetColumnas({});
    AgregarColumnaCaptura(QStringLiteral("TEXTO"), d.AnchoDescripcion);
    AgregarColumnaCaptura(QStringLiteral("CANTIDAD"), d.AnchoCantidad);
    // The description is where codes are typed.
    TColumna texto = modelo_->Columna(0);
    texto.Titulo = QStringLiteral("DESCRIPCIÓN");
    texto.AlineacionTitulo = int(Qt::AlignCenter);
    texto.ReadOnly = false;
    modelo_->CambiarColumna(0, texto);
    for (const TColumnaCaptura& col : d.Columnas)
        AgregarColumnaCaptura(col.Campo, col.Ancho);
    // These two are what DecidirCapturaConValores reads, so the layout has to be configured before
    // it runs.
    columnaPrecio_ = d.ColumnaPrecio;
    columnaPrecioPuesta_ = d.ConPrecio;
    setFixedSize(d.AnchoTotal, height());
}

void TFrmPsEstCaptura::DecidirCapturaConValores() {
    TCapturaVenta& c = captura_;
    // The price can be edited only if the layout shows its column and the cashier may change
    // prices; the permission alone would leave no column to open.
    c.PrecioEditable = columnaPrecioPuesta_ && DatosCajero.AfectarPuede1;
    auto editable = [this](int i) { FijarColumnaEditable(i, true); };
    if (DatosCajero.AfectarPuede0 || c.PrecioEditable) {
        // With at least one permission, the cashier's saved mark decides whether values are
        // captured at all. Only then are cells opened, each under its own permission.
        c.CapturaConValores = ColumnaCapturaMarcada(cajero_);
        if (c.CapturaConValores) {
            if (DatosCajero.AfectarPuede0)
                editable(1);
            if (c.PrecioEditable)
                editable(columnaPrecio_);
        }
    } else {
        // With neither permission the saved mark is overwritten with '0' as well, so it is no
        // longer set when the setting is next read.
        c.CapturaConValores = false;
        GuardarColumnaCaptura(cajero_, u'0');
    }
}

void TFrmPsEstCaptura::AvanzarFilaCaptura() {
    // Takes one step for each value cell open to the cashier and one more to finish. With quantity
    // and price both open it advances three times, with one of them twice, and without value
    // capture once. The conditions have to match those that open cells in
    // DecidirCapturaConValores.
    datos::TDBCaptura* g = ui_->GrdCaptura;
    if (captura_.CapturaConValores) {
        if (DatosCajero.AfectarPuede0)
            g->AvanzarCelda(1);
        if (captura_.PrecioEditable)
            g->AvanzarCelda(1);
    }
    g->AvanzarCelda(1);
}

// ---- Grid keys ---------------------------------------------------------------------------

void TFrmPsEstCaptura::TeclaAbajoGrilla(int& tecla, Qt::KeyboardModifiers modificadores) {
    const quint16 virtual_ = plataforma::TeclaVirtual(tecla, modificadores);

    // A key with no virtual code cannot be looked up and goes on to the grid unchanged.
    if (virtual_ == 0)
        return;
    qint16 funcion = 0;
    try {
        // funcion starts at 0, which below means no function is tied to the key. If the lookup
        // fails, the error is shown and the key still reaches the grid, because tecla has not been
        // touched.
        BuscarFuncionTecla(modificadores, virtual_, funcion, u'L');
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
        return;
    }
    // The key itself goes on to the grid, unless it came with Alt or Ctrl:
    // such a key is the function's alone and types nothing (Alt+H left its
    // "h" in the cleared line's description).
    if (funcion != 0) {
        EjecutarFuncionGrilla(funcion);
        if (modificadores & (Qt::AltModifier | Qt::ControlModifier)) {
            // tecla is the grid's own variable, passed by reference; 0 is how this handler
            // swallows the key.
            tecla = 0;
            return;
        }
        // Code 12 holds the cell for the Enter that brought it, which the
        // grid's cell exit uses up next; any other key brings no Enter, and
        // the hold would stop the next scanned line.
        if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
            entrada_->RetenerCelda = false;
    }
}

void TFrmPsEstCaptura::TeclaGrilla(QChar& caracter) {
    // Enter is dropped when the header's TIPO_DEV is 1 or 2 and passes otherwise. Either way the
    // checks below are skipped, as they concern typed characters.
    if (caracter == u'\r') {
        const int tipoDev = captura_.CdsMaestro.FieldByName(QStringLiteral("TIPO_DEV")).AsInteger();
        if (tipoDev == 1 || tipoDev == 2)
            caracter = QChar();
        return;
    }
    // These four are kept out of every cell, the description included, so a code containing one
    // arrives without it.
    if (caracter == u'!' || caracter == u'#' || caracter == u'$' || caracter == u'+') {
        caracter = QChar();
        return;
    }
    if (EsCampoValor(ui_->GrdCaptura->SelectedField())) {
        // Only a capital E is replaced, and only in the quantity and price cells: "2E3" reaches
        // the cell as "213". An exponent that gets in some other way is dealt with by TextoNumero.
        if (caracter == u'E') {
            caracter = u'1';
        } else if (caracter == u'-') {
            // A returned line's quantity is negative anyway and keeps the
            // sign; anywhere else the sign is the document's: the key stays
            // out, and the cashier is told so rather than seeing "-5" become 5.
            const datos::TField* devolucion = captura_.CdsDetalle.FindField(QStringLiteral("ES_DEVOLUCION"));
            // A missing ES_DEVOLUCION field counts as not a return. AdmiteMenos gets the field
            // name too, so its answer can differ between quantity and price.
            if (!AdmiteMenos(ui_->GrdCaptura->SelectedField()->FieldName(),
                             devolucion && devolucion->AsString() == QLatin1String("S"))) {
                caracter = QChar();
                // The message waits for the event loop because a modal box opened here would run
                // its own loop in the middle of the grid's key handling.
                QTimer::singleShot(0, this,
                                   [] { MensajeOpciones(kMensajeSinNegativos, kTituloCaja, mtWarning, mbOK); });
            }
        }
    }
}

void TFrmPsEstCaptura::TeclaArribaGrilla(int& tecla) {
    // In the quantity cell only a released digit keeps its code; any other key, such as Enter or
    // an arrow, is handed on as 41. In other columns the key is left alone.
    const TField* f = ui_->GrdCaptura->SelectedField();
    if (f && f->FieldName().compare(QLatin1String("CANTIDAD"), Qt::CaseInsensitive) == 0 &&
        !(tecla >= Qt::Key_0 && tecla <= Qt::Key_9))
        tecla = 41;
}

void TFrmPsEstCaptura::TextoNumero(TField& campo, const QString& texto) {
    // An emptied cell is left empty: its exit makes it 1 with its warning.
    if (texto.trimmed().isEmpty()) {
        campo.Clear();
        return;
    }
    // The line's total is the quantity times the price: the other one of
    // the two bounds the typed one.
    const bool esCantidad = campo.FieldName().compare(QLatin1String("CANTIDAD"), Qt::CaseInsensitive) == 0;
    // A line whose other value is missing or null passes 0 as the bound's counterpart, so the
    // typed number is still read.
    const TField* otro =
        captura_.CdsDetalle.FindField(esCantidad ? QStringLiteral("VR_UNITARIO") : QStringLiteral("CANTIDAD"));
    const TLecturaNumero r = LeerNumeroCaptura(texto, otro && !otro->IsNull() ? otro->AsFloat() : 0);
    if (r.Resultado == TNumeroCaptura::Valido) {
        campo.SetAsFloat(r.Valor);
        return;
    }
    // An exponent stores 1 in the field, while any other refused text leaves the previous value in
    // place. In both cases the message is copied into the timer's lambda, since r no longer exists
    // when it runs.
    if (r.Resultado == TNumeroCaptura::Exponente)
        campo.SetAsFloat(1);
    // Not from inside the data set: once the cell's writing is over.
    QTimer::singleShot(0, this, [mensaje = r.Mensaje] { MensajeOpciones(mensaje, kTituloCaja, mtWarning, mbOK); });
}

// ---- Dispatcher ----------------------------------------------------------------------------

void TFrmPsEstCaptura::InstalarFuncionesCaptura() {
    // A null slot is what makes EjecutarFuncion answer that the function is not available. An
    // installed empty action, as for code 16, is different: it passes the checks and then does
    // nothing.
    for (int codigo = 0; codigo <= kUltimaFuncion; ++codigo)
        funciones_[size_t(codigo)] = nullptr;  // FuncionNoDisponible
    // Codes with an action here. A unit that builds a code adds its line:
    //   InstalarFuncion(13, [this] { CodigoFuncion13(); });
    // The total and tender (CapturaTotalPagos.cpp).
    InstalarFuncion(12, [this] { CodigoTotalizar(); });
    // The shift, cash and cashier codes (CapturaTurnoCaja.cpp).
    InstalarFuncion(14, [this] { CodigoSalirTurno(); });
    InstalarFuncion(1, [this] { CodigoRecaudoCartera(); });
    InstalarFuncion(2, [this] { CodigoRetiroParcial(); });
    InstalarFuncion(20, [this] { CodigoVendedor(); });
    InstalarFuncion(21, [this] { CodigoClienteFrecuente(); });
    InstalarFuncion(23, [this] { CodigoIngresoValores(); });
    InstalarFuncion(24, [this] { CodigoCambioCajero(); });
    InstalarFuncion(25, [this] { CodigoListaTeclas(); });
    InstalarFuncion(26, [this] { CodigoCalculadora(); });
    // Nothing beyond its active check.
    InstalarFuncion(16, [] {});
    // The line and search codes (CapturaCodigosLinea.cpp).
    for (int codigo : {3, 4, 5})
        InstalarFuncion(codigo, [this, codigo] { CodigoBuscarProducto(codigo); });
    InstalarFuncion(8, [this] { CodigoEliminarLinea(); });
    InstalarFuncion(11, [this] { CodigoServicios(); });
    InstalarFuncion(13, [this] { CodigoCantidad(); });
    InstalarFuncion(17, [this] { CodigoComentario(); });
    InstalarFuncion(22, [this] { CodigoBuscarRegistro(); });
    InstalarFuncion(28, [this] { CodigoPrecio(); });
    InstalarFuncion(29, [this] { CodigoEstiloCaptura(); });
    InstalarFuncion(35, [this] { CodigoDescuentoLinea(); });
    // The documents of a chosen day (CapturaDocumentosGuardados.cpp).
    InstalarFuncion(27, [this] { CodigoReimpresionDia(); });
    InstalarFuncion(40, [this] { CodigoRadicarPdf(); });
    InstalarFuncion(41, [this] { CodigoDocumentosSinEnviar(); });
    InstalarFuncion(34, [this] { CodigoPeso(); });
    // The hold codes (CapturaEsperaCancelacion.cpp).
    InstalarFuncion(6, [this] { CodigoEnviarEspera(); });
    InstalarFuncion(7, [this] { CodigoTraerEspera(); });
    // Quotes to invoice and the reprint of quotes (CapturaDocumentosGuardados.cpp).
    InstalarFuncion(10, [this] { CodigoCotizaciones(); });
    InstalarFuncion(38, [this] { CodigoReimpresionCotizaciones(); });
    // Later deliveries (options item 8, ConsultarControlEntregas).
    if (!MostrarControlEntregas)
        MostrarControlEntregas = [this] {
            // Tested when the option is used rather than when it is installed, so the form may be
            // created later. Without it the call shows nothing.
            if (FrmPsEstControlEntregas)
                FrmPsEstControlEntregas->MostrarEntregasPosteriores();
        };
    // Layaways and debit notes (CapturaSeparacionesNotaDebito.cpp).
    InstalarFuncion(37, [this] { CodigoSeparaciones(); });
    InstalarFuncion(39, [this] { CodigoNotaDebito(); });
    // Returns and adjustment notes (CapturaDevoluciones.cpp).
    InstalarFuncion(32, [this] { CodigoDevolucionFactura(); });
    InstalarFuncion(42, [this] { CodigoNotaAjuste(); });
    InstalarFuncion(9, [this] { CodigoCancelarDocumento(); });
}

// A code outside 0 to kUltimaFuncion is ignored without notice, and installing a code again
// replaces its action.
void TFrmPsEstCaptura::InstalarFuncion(int codigo, std::function<void()> accion) {
    if (codigo >= 0 && codigo <= kUltimaFuncion)
        funciones_[size_t(codigo)] = std::move(accion);
}

void TFrmPsEstCaptura::FuncionNoDisponible() {
    MensajeOpciones(kMensajeFuncionNoDisponible, kTituloCaja, mtInformation, mbOK);
}

void TFrmPsEstCaptura::EjecutarFuncion(int codigo) {
    // Code 14 leaves the quantity and price sub-modes from their own cells.
    const bool saleSubmodo = codigo == 14 && (captura_.ModoCaptura == 6 || captura_.ModoCaptura == 7);
    // First of the checks: a function that does not pass the cursor is refused while the quantity
    // or price cell is selected, before anything else is looked at. Modes 6 and 7 exempt code 14,
    // or the cashier could not leave them from the very cell they use.
    if (!FuncionPasaCursor(codigo) && !saleSubmodo && EsCampoValor(ui_->GrdCaptura->SelectedField())) {
        MensajeDlg(kMensajeCursorFuncion, kTituloCaja, mtInformation, mbOK);
        return;
    }
    // Codes without an action end here silently. The table below is indexed without a range check,
    // so a code that passes this point must lie between 0 and kUltimaFuncion.
    if (!FuncionConAccion(codigo))
        return;
    try {
        // FuncionActiva is asked only for codes that need it. If it throws, the error is shown and
        // the function does not run: an unknown state is treated as not active.
        if (FuncionRevisaActiva(codigo) && !FuncionActiva(codigo)) {
            MensajeDlg(kMensajeFuncionInactiva, kTituloCaja, mtInformation, mbOK);
            return;
        }
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
        return;
    }
    // Runs a copy, so an action that reinstalls its own code does not destroy the closure while it
    // is executing.
    const std::function<void()> accion = funciones_[size_t(codigo)];
    if (accion)
        accion();
    else
        FuncionNoDisponible();
}

// The path for keys pressed in the grid. It puts one more filter before EjecutarFuncion, based on
// a return in progress and the document label. The option list calls EjecutarFuncion directly and
// does not pass through it.
void TFrmPsEstCaptura::EjecutarFuncionGrilla(int codigo) {
    switch (FiltrarFuncionCaptura(codigo, captura_.DevolucionEnCurso, captura_.EtiquetaDocumento)) {
    case TFiltroFuncion::Ejecutar: EjecutarFuncion(codigo); break;
    case TFiltroFuncion::Ignorar: break;
    case TFiltroFuncion::RechazarDevolucion:
        MensajeOpciones(kMensajeFuncionDevolucion, kTituloCaja, mtInformation, mbOK);
        break;
    }
}

// ---- Option groups ---------------------------------------------------------------------------

void TFrmPsEstCaptura::ElegirOpcion(int item) {
    TCapturaVenta& c = captura_;
    // Hidden and repainted before the action starts, because many of the choices open a dialog and
    // the list would otherwise stay drawn behind it.
    ui_->RgOpciones->hide();
    QCoreApplication::processEvents();
    // Wraps the choices that need the store's database; without it the cashier gets a message and
    // the current document is not touched.
    auto conRed = [](const std::function<void()>& accion) {
        if (RegRutas.Tipo == u'C')
            accion();
        else
            MensajeOpciones(kMensajeSinRed, kTituloCaja, mtInformation, mbOK);
    };
    // For hooks that may not have been set: calling an empty std::function would throw.
    auto oPendiente = [this](const std::function<void()>& accion) {
        if (accion)
            accion();
        else
            FuncionNoDisponible();
    };
    switch (item) {
    case 0:
        // During electronic invoicing tests there is no POS invoice to go back to, so this item
        // also opens the sales invoice. ReiniciarDocumento makes the same choice.
        if (CajaEnPruebasFE())
            ModoFacturaVenta();
        else
            ModoFacturaPos();
        break;
    case 1: ModoFacturaVenta(); break;
    case 2: EjecutarFuncion(32); break;
    case 3: EjecutarFuncion(42); break;
    case 4: EjecutarFuncion(27); break;
    case 5: EjecutarFuncion(38); break;
    case 6: conRed([this] { ModoCotizacion(); }); break;
    case 7: conRed([this] { IniciarSeparacion(); }); break;
    case 8: conRed([this] { ConsultarControlEntregas(); }); break;
    case 9:
        // Comes before the label is changed: ElegirBusquedaCliente sets the field's hint and
        // length only while Label1 is not the payment label. Done the other way round, a field
        // left on name search would keep its 28 characters and its hint.
        ElegirBusquedaCliente(0);
        c.EtiquetaDocumento = kEtiquetaAbono;
        ui_->Label1->setText(kEtiquetaAbono);
        FijarNumeroDocumento(QString());
        c.EnAbono = true;
        ui_->EdtCliente->setFocus();
        break;
    case 10: EjecutarFuncion(2); break;
    case 11: EjecutarFuncion(23); break;
    case 12: oPendiente(ActualizarDatosCaja); break;
    case 13: EjecutarFuncion(40); break;
    case 14: EjecutarFuncion(41); break;
    case 15:
        // Three outcomes: no authorisation hook reports the function as unavailable, a refused
        // authorisation ends without a further message here, and a granted one opens the utilities
        // if their hook is set.
        if (!AutorizacionAdministrador)
            FuncionNoDisponible();
        else if (AutorizacionAdministrador(u'U'))
            oPendiente(MostrarUtilitariosFE);
        break;
    case 16:
    case 17:
        // The permission first: refused so even in test mode.
        if (DatosCajero.ElaborarContingencia.trimmed() != QLatin1String("S"))
            MensajeOpciones(QStringLiteral("El usuario ") + DatosCajero.Nombre +
                                QStringLiteral(" no tiene permiso para eleborar documentos de tipo contingencia."),
                            kTituloCaja, mtInformation, mbOK);
        else if (CajaEnPruebasFE())
            MensajeOpciones(kPruebasContingencia, kTituloCaja, mtInformation, mbOK);
        else if (item == 16)
            ModoContingenciaPos();
        else
            ModoContingenciaFacturaVenta();
        break;
    default: break;
    }
}

// Accepts 0 to 2 and ignores the rest. The stored list counts from 0 and the button from 1, so
// choosing list 1 shows "Lista 2". SalidaPrecio then closes the group and returns the focus.
void TFrmPsEstCaptura::ElegirPrecio(int lista) {
    if (lista < 0 || lista > 2)
        return;
    captura_.ListaPrecio = lista;
    ui_->RgPrecio->setCurrentRow(lista);
    ui_->BtnPrecio->setText(QStringLiteral("Lista %1").arg(lista + 1));
    SalidaPrecio();
}

void TFrmPsEstCaptura::SalidaPrecio() {
    ui_->RgPrecio->hide();
    QWidget* antes = focoAntesPrecio_;
    // Cleared before the focus moves, so another call without a new opening only hides the list
    // and does not pull the focus a second time.
    focoAntesPrecio_ = nullptr;
    if (!antes)
        return;
    // The grid itself gets its controls enabled again and the focus. A widget without an object
    // name is taken for the cell editor, which cannot be focused directly: the customer field gets
    // the focus if enabled, otherwise the grid does. Any other named widget is left alone.
    if (antes == ui_->GrdCaptura) {
        HabilitarControles(this, true, true, &captura_.CdsMaestro);
        ui_->GrdCaptura->setFocus();
    } else if (antes->objectName().isEmpty()) {
        // The grid's cell editor.
        if (ui_->EdtCliente->isEnabled()) {
            ui_->EdtCliente->setFocus();
        } else {
            ui_->GrdCaptura->setFocus();
            ui_->GrdCaptura->AvanzarCelda(0);
        }
    }
}

void TFrmPsEstCaptura::ElegirBusquedaCliente(int tipo) {
    // 0 searches by identity, with up to 20 characters, and 1 by name, with up to 28. In a payment
    // the hint and length stay as they were, but the search type is still stored and the focus
    // still goes to the field.
    if (tipo < 0 || tipo > 1)
        return;
    captura_.BusquedaCliente = tipo;
    ui_->RgCliente->setCurrentRow(tipo);
    ui_->RgCliente->hide();
    if (ui_->Label1->text() != kEtiquetaAbono) {
        ui_->EdtCliente->setPlaceholderText(tipo == 0 ? QStringLiteral("Identidad del cliente")
                                                      : QStringLiteral("Nombre del cliente"));
        ui_->EdtCliente->setMaxLength(tipo == 0 ? 20 : 28);
    }
    ui_->EdtCliente->setFocus();
}

// ---- Document-type switches -----------------------------------------------------------------

void TFrmPsEstCaptura::FijarNumeroDocumento(const QString& numero) {
    TClientDataSet& m = captura_.CdsMaestro;
    // Posts at once, so the header is left in browse state and a caller that writes more fields
    // must call Edit again. An empty number clears both the field and the label.
    m.Edit();
    m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
    m.Post();
    ui_->LblNumero->setText(numero);
}

// Common start of each document kind. It clears the quote and layaway flags, so a caller that
// needs one sets it afterwards, as ModoCotizacion does. Kind 0 stops after LimpiarCaptura and
// keeps the kind that it left.
void TFrmPsEstCaptura::IniciarModo(const QString& etiqueta, int tipoFactura, const QString& resolucion) {
    TCapturaVenta& c = captura_;
    c.EnCotizacion = false;
    c.EnSeparacion = false;
    c.EtiquetaDocumento = etiqueta;
    ui_->Label1->setText(etiqueta);
    LimpiarCaptura();
    if (tipoFactura == 0)
        return;
    TClientDataSet& m = c.CdsMaestro;
    m.Edit();
    // Written after LimpiarCaptura so that the values go to the fresh document. The kind goes on
    // both header and line, and the resolution is cut to 60 characters.
    m.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(tipoFactura);
    m.FieldByName(QStringLiteral("RESOLUCION_FACTURA")).SetAsString(resolucion.left(60));
    m.Post();
    TClientDataSet& d = c.CdsDetalle;
    d.Edit();
    d.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(tipoFactura);
    d.Post();
    // Opened again after the post, so the entry line is ready for typing when the callers take
    // over.
    d.Edit();
}

void TFrmPsEstCaptura::ReiniciarDocumento() {
    // The order sets the priority: test mode always gives the sales invoice, then a till whose
    // default is "D" gets it unless its numbering was refused, and everything else falls to the
    // POS invoice.
    if (CajaEnPruebasFE())
        ModoFacturaVenta();
    else if (DatosCaja.DefectoFactura.trimmed() == QLatin1String("D") && !facturaVentaRechazada_)
        ModoFacturaVenta();
    else
        ModoFacturaPos();
}

void TFrmPsEstCaptura::ModoFacturaPos() {
    // Once the shift has ended no new POS invoice is started: the screen and the header stay as
    // they are. Callers of ReiniciarDocumento therefore cannot count on a cleared capture.
    if (captura_.TurnoTerminado)
        return;
    IniciarModo(kEtiquetaFactura, 0, QString());
    ui_->LblNumero->setText(captura_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
}

void TFrmPsEstCaptura::ModoFacturaVenta() {
    IniciarModo(kEtiquetaFactura, 2, DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURAD")));
    try {
        if (!CajaEnPruebasFE()) {
            // Without the store's database there is no counter to read, so the document keeps the
            // number IniciarModo left. The line is already in edit from there.
            if (RegRutas.Tipo != u'C')
                return;
            QVariant consecutivo;
            {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                consecutivo = LeerConsecutivoTienda("CONSECUTIVO_FACTURAD");
            }
            if (consecutivo.isNull()) {
                ErrorCaja(
                    QStringLiteral("No se puede elaborar la factura electrónica de venta por que no se ha definido "
                                   "un consecutivo.\rVerifique el consecutivo y lige un formato en la cartilla de "
                                   "almacenes del Administrador POS."));
                // Once: the restart and the later ones open POS invoices
                // (the restart of the default kind would refuse for ever).
                facturaVentaRechazada_ = true;
                ReiniciarDocumento();
                return;
            }
            facturaVentaRechazada_ = false;
            const QString numero = consecutivo.toString().trimmed();
            // The prefix is added only when the store keeps the two apart: prefix "FE" and counter
            // 120 give "FE120", otherwise the number is "120" as read.
            FijarNumeroDocumento(DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTESD"))
                                     ? DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURAD")).trimmed() + numero
                                     : numero);
        } else {
            // Test series: above 0 it numbers the document with its prefix, exactly 0 is reported
            // and ends the program, and a negative value leaves the number unchanged without a
            // message.
            const TSeriePruebas serie = LeerSeriePruebas(DatosCaja.PruebasFE == QLatin1String("S"));
            if (serie.Consecutivo > 0) {
                FijarNumeroDocumento(serie.Prefijo + QString::number(serie.Consecutivo));
            } else if (serie.Consecutivo == 0) {
                ErrorCaja(
                    QStringLiteral("No se pueden elaborar facturas electrónicas de prueba por que no se ha definido "
                                   "un consecutivo.\rPor favor verifique el consecutivo en la cartilla de cajas del "
                                   "Administrador POS."));
                TerminarPrograma();
                // Still needed after TerminarPrograma: the default one calls
                // QCoreApplication::exit, which only asks the event loop to stop and then returns.
                return;
            }
        }
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
    captura_.CdsDetalle.Edit();
}

// Shared by both contingency modes. It checks the document definition first and calls leer only if
// there is one, so the counter is not read for a document that cannot be issued. Either failure
// shows the caller's text and restarts the document. Errors thrown by leer are left to the
// caller's catch.
void TFrmPsEstCaptura::NumerarContingencia(const QString& sinDefinicion, const std::function<QVariant()>& leer,
                                           const QString& sinConsecutivo, const QString& prefijo,
                                           const QString& resolucion) {
    TCapturaVenta& c = captura_;
    c.EsContingencia = true;
    // Comes after EsContingencia is set, since it works on captura_ with that flag in it, and
    // before the test of EsDocumentoElectronico that follows.
    ConfigurarDocumentoElectronico(u'S');
    if (!c.EsDocumentoElectronico) {
        ErrorCaja(sinDefinicion);
        ReiniciarDocumento();
        return;
    }
    const QVariant numero = leer();
    if (numero.isNull()) {
        ErrorCaja(sinConsecutivo);
        ReiniciarDocumento();
        return;
    }
    // Here the prefix is always joined, with no setting consulted: "CT " and 45 give "CT45". The
    // resolution written next replaces the one IniciarModo put in the header.
    FijarNumeroDocumento(prefijo.trimmed() + numero.toString().trimmed());
    c.CdsMaestro.Edit();
    c.CdsMaestro.FieldByName(QStringLiteral("RESOLUCION_FACTURA")).SetAsString(resolucion.left(60));
    c.CdsMaestro.Post();
    c.CdsDetalle.Edit();
}

void TFrmPsEstCaptura::ModoContingenciaPos() {
    TCapturaVenta& c = captura_;
    IniciarModo(kEtiquetaFactura, 4, DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURAD")));
    // The till's own permission wins over the store's. If neither is set, TipoContingencia keeps
    // the value it had.
    if (DatosCaja.ContingenciaFEP.trimmed() == QLatin1String("S"))
        c.TipoContingencia = QStringLiteral("C");
    else if (DatosAlmacen.Si(QStringLiteral("CONTINGENCIA_FEP")))
        c.TipoContingencia = QStringLiteral("P");
    const QString sinDefinicion = QStringLiteral(
        "No se puede elaborar la contingencia de la factura electrónica POS por que no existe la definición.\rPor "
        "favor verifique definición de documentos electrónicos en el Administrador POS.");
    try {
        // Type "C" takes the till's own counter, prefix and resolution and does not ask for the
        // store's connection; type "P" takes the store's and requires it. In any other case no
        // contingency number is assigned.
        if (c.TipoContingencia == QLatin1String("C"))
            NumerarContingencia(
                sinDefinicion, [] { return LeerContingenciaCaja(CadenaAEntero(RegRutas.Caja)); },
                QStringLiteral("No se puede elaborar la contingencia de la factura electrónica POS por que no se ha "
                               "definido un consecutivo.\rPor favor verifique el consecutivo en la cartilla de "
                               "almacenes del Administrador POS."),
                DatosCaja.PrefijoFacturaFE, DatosCaja.ResolucionFacturaFE);
        else if (c.TipoContingencia == QLatin1String("P") && RegRutas.Tipo == u'C')
            NumerarContingencia(
                sinDefinicion, [] { return LeerConsecutivoTienda("CONSECUTIVO_FACTURA_FE"); },
                QStringLiteral("No se puede elaborar la contingencia de la factura electrónica de venta por que no se "
                               "ha definido un consecutivo.\rPor favor verifique el consecutivo en la cartilla de "
                               "almacenes del Administrador POS."),
                DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURA_FE")),
                DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURA_FE")));
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
    c.CdsDetalle.Edit();
}

void TFrmPsEstCaptura::ModoContingenciaFacturaVenta() {
    TCapturaVenta& c = captura_;
    IniciarModo(kEtiquetaFactura, 3, DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURAD")));
    if (DatosAlmacen.Si(QStringLiteral("CONTINGENCIA_FEV")))
        c.TipoContingencia = QStringLiteral("V");
    // Without the store's permission or its database the method stops before numbering; the
    // document stays as IniciarModo left it, with kind 3 and its line in edit.
    if (c.TipoContingencia != QLatin1String("V") || RegRutas.Tipo != u'C')
        return;
    try {
        NumerarContingencia(
            QStringLiteral("No se puede elaborar la contingencia de la factura electrónica de venta por que no existe "
                           "la definición.\rPor favor verifique definición de documentos electrónicos en el "
                           "Administrador POS."),
            [] { return LeerConsecutivoTienda("CONSECUTIVO_FACTURAD_FE"); },
            QStringLiteral("No se puede elaborar la contingencia de la factura electrónica de venta por que no se ha "
                           "definido un consecutivo.\rPor favor verifique el consecutivo en la cartilla de almacenes "
                           "del Administrador POS."),
            DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURAD_FE")),
            DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURAD_FE")));
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
    c.CdsDetalle.Edit();
}

void TFrmPsEstCaptura::ModoCotizacion() {
    TCapturaVenta& c = captura_;
    IniciarModo(kEtiquetaCotizacion, 0, QString());
    // Has to follow IniciarModo, which sets the flag to false.
    c.EnCotizacion = true;
    TClientDataSet& m = c.CdsMaestro;
    try {
        QString numero;
        if (RegRutas.Tipo == u'C') {
            QVariant consecutivo;
            {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                consecutivo = LeerConsecutivoTienda("CONSECUTIVO_COTIZACION");
            }
            if (consecutivo.isNull()) {
                // Cleared here because the restart may not do it: ModoFacturaPos returns at once
                // when the shift has ended, and the screen would remain in quote mode.
                c.EnCotizacion = false;
                ErrorCaja(
                    QStringLiteral("No se puede elaborar la cotización por que no se ha definido un consecutivo.\r"
                                   "Verifique el consecutivo y lige un formato en la cartilla de almacenes del "
                                   "Administrador POS."));
                ReiniciarDocumento();
                return;
            }
            numero = consecutivo.toString().trimmed();
        }
        // An offline till has no quote counter: the quote has no number.
        FijarNumeroDocumento(numero);
        // The quote's number is kept in two fields: FijarNumeroDocumento has filled NUMERO_FACTURA
        // and posted, so the header needs a new Edit for NUMERO_COTIZACION.
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_COTIZACION")).SetAsString(numero);
        m.Post();
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
    c.CdsDetalle.Edit();
}

void TFrmPsEstCaptura::ConsultarControlEntregas() {
    captura_.EnCotizacion = false;
    captura_.EnSeparacion = false;
    // If the store does not use delivery control, the method ends here without restarting, so the
    // lines already captured are kept.
    if (!DatosAlmacen.Si(QStringLiteral("CONTROL_ENTREGAS"))) {
        ErrorCaja(
            QStringLiteral("No se puede realizar el control de entregas.\rVerifique el parámetro y lige un formato "
                           "en la cartilla de almacenes del Administrador POS."));
        return;
    }
    if (MostrarControlEntregas)
        MostrarControlEntregas();
    else
        FuncionNoDisponible();
    // Reached after the view as well as after the unavailable notice: in both cases the capture
    // starts over.
    ReiniciarDocumento();
}

// Passes the form's save context and capture to the free function of the same name. The leading ::
// is required, because inside the class the bare name finds this method and hides the other.
void TFrmPsEstCaptura::ConfigurarDocumentoElectronico(QChar clase) {
    ::ConfigurarDocumentoElectronico(grabacion_.Contexto(), captura_, clase);
}
