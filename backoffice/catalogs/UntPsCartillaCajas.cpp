/*
 * Lists the tills and edits one till together with its ranges of discount on the invoice total.
 * The list supplies columns, state texts and deletion checks, and creates the detail, which links
 * its editors to the columns of the current row. AplicarModo shows the row and then sets the
 * enabled and visible states read from the controls. Counters are checked when left and compared
 * again on acceptance. Scale and display strings share one popup that is read back when it hides.
 * The discount table opens on the first visit to its tab and is filtered by cajaDescuentos_, which
 * must be set before filtering.
 */
#include "backoffice/catalogs/UntPsCartillaCajas.h"

#include "backoffice/catalogs/Almacenes.h"
#include "backoffice/catalogs/Cajas.h"
#include "backoffice/catalogs/Consecutivos.h"
#include "backoffice/catalogs/UntPsMantenimientoConsecutivos.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaCajas.h"
#include "ui_UntPsPanelDispositivo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace {

// Part of the database error raised for a duplicate key. The discount table's Traducciones pairs
// it with kDescuentoRepetido, so the text must match the engine's wording exactly.
const QString kRepetido = QStringLiteral("violation of PRIMARY or UNIQUE KEY");

// The discount cells: digits only; an empty value is refused and becomes 1,
// a negative one becomes empty.
class DelegadoDescuentos : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pattern admits a leading minus although negatives are refused. That lets "-5" reach
    // setModelData, which answers it with its own message; a digits-only validator would just
    // swallow the key.
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const override {
        QWidget* w = QStyledItemDelegate::createEditor(padre, opcion, indice);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
        return w;
    }
    // The message waits until the editor has closed: a box opened while it
    // commits takes its focus and commits it a second time.
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!e) {
            QStyledItemDelegate::setModelData(editor, modelo, indice);
            return;
        }
        // Three outcomes: "250" is stored as typed, an empty cell is stored as "1" with the
        // numeric-only message, and "-5" is stored empty with the negative-discount message. A
        // lone "-" also counts as negative.
        const QString t = e->text().trimmed();
        QString mensaje, valor = t;
        if (t.isEmpty()) {
            mensaje = kCampoSoloNumericos;
            valor = QStringLiteral("1");
        } else if (t.startsWith(u'-')) {
            mensaje = kDescuentoCajaNegativo;
            valor.clear();
        }
        // The corrected value is written at once and only the message is deferred. The lambda
        // copies the text because this call has returned by the time the timer fires.
        modelo->setData(indice, valor);
        if (!mensaje.isEmpty())
            QTimer::singleShot(0, [mensaje] { MensajeDlg(mensaje, {}, mtError, mbOK); });
    }
};

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaCajas::TFrmPsCartillaCajas(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Caja, QStringLiteral("Cartilla de cajas"), QStringLiteral("Cartilla de cajas"),
                     padre) {
    // Called from this constructor and not from the base one: virtual calls made while the base is
    // being built would not reach the overrides below.
    Iniciar();
}

QString TFrmPsCartillaCajas::Prerrequisitos() { return PrerrequisitosCajas(Datos().Transaccion()); }

std::vector<datos::TColumna> TFrmPsCartillaCajas::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 70),
            Columna(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 260),
            Columna(QStringLiteral("CONSECUTIVO_FACTURA"), QStringLiteral("CONSECUTIVO FACTURA"), 160),
            Columna(QStringLiteral("INSTALADA"), QStringLiteral("ESTADO"), 110)};
}

void TFrmPsCartillaCajas::PrepararTabla() {
    // The two-row state list.
    Tabla().FieldByName(QStringLiteral("INSTALADA")).OnGetText = [](datos::TField& f, QString& texto, bool mostrar) {
        const QString v = f.AsString().trimmed();
        // With mostrar false the caller gets the trimmed code itself, so "S" stays "S"; for
        // display it becomes "INSTALADA". A value other than S or N is shown unchanged instead of
        // being hidden.
        texto = !mostrar ? v : v == u"S" ? QStringLiteral("INSTALADA") : v == u"N" ? QStringLiteral("NO INSTALADA") : v;
    };
}

// Deletion is allowed only when the till has neither movements nor schedules. The first count
// above zero shows its message and ends the check, so the user sees one reason at a time.
bool TFrmPsCartillaCajas::PuedeBorrar() {
    const int caja = int(Tabla().FieldByName(QStringLiteral("CODIGO")).AsInteger());
    if (MovimientosCaja(Datos().Transaccion(), caja) > 0) {
        MensajeDlg(kCajaConMovimiento, {}, mtError, mbOK);
        return false;
    }
    if (ProgramacionesCaja(Datos().Transaccion(), caja) > 0) {
        MensajeDlg(kCajaConProgramacion, {}, mtError, mbOK);
        return false;
    }
    return true;
}

TFrmPsDetalleCartilla* TFrmPsCartillaCajas::CrearDetalle() { return new TFrmPsDetalleCartillaCajas(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaCajas::TFrmPsDetalleCartillaCajas(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaCajas>()),
      panel_(std::make_unique<Ui::TPnlDispositivo>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    // Each pair ties an editor to its column, and the loop below links them all through Enlace().
    // Code that later reads or restores a counter relies on this link to move values between
    // editor and field.
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtCodigo, "CODIGO"},
        {u.EdtDescripcion, "DESCRIPCION"},
        {u.EdtTamanoFuente, "TAMANO_FUENTE"},
        {u.EdtPlaca, "PLACA"},
        {u.EdtUbicacion, "UBICACION"},
        {u.EdtCodigoVenta, "CODIGO_VENTA"},
        {u.EdtParametrosBascula, "PARAMETROS_BASCULA"},
        {u.EdtParametrosVisor, "PARAMETROS_VISOR"},
        {u.EdtMailReporte, "MAIL_REPORTE"},
        {u.EdtMailReporteDet, "MAIL_REPORTE_DET"},
        {u.EdtConsecutivoFactura, "CONSECUTIVO_FACTURA"},
        {u.EdtResolucionFactura, "RESOLUCION_FACTURA"},
        {u.EdtPrefijoFactura, "PREFIJO_FACTURA"},
        {u.EdtConsecutivoFacturaf, "CONSECUTIVO_FACTURAF"},
        {u.EdtFechaVenceFactura, "FECHA_VENCE_FACTURA"},
        {u.EdtPruebasPrefFactFe, "PRUEBAS_PREF_FACT_FE"},
        {u.EdtPruebasConsIniFactFe, "PRUEBAS_CONS_INI_FACT_FE"},
        {u.EdtPruebasConsFinFactFe, "PRUEBAS_CONS_FIN_FACT_FE"},
        {u.EdtPruebasPrefNcFe, "PRUEBAS_PREF_NC_FE"},
        {u.EdtPruebasConsIniNcFe, "PRUEBAS_CONS_INI_NC_FE"},
        {u.EdtPruebasPrefFactFee, "PRUEBAS_PREF_FACT_FEE"},
        {u.EdtPruebasConsIniFactFee, "PRUEBAS_CONS_INI_FACT_FEE"},
        {u.EdtPruebasConsFinFactFee, "PRUEBAS_CONS_FIN_FACT_FEE"},
        {u.EdtPruebasPrefNcFee, "PRUEBAS_PREF_NC_FEE"},
        {u.EdtPruebasConsIniNcFee, "PRUEBAS_CONS_INI_NC_FEE"},
        {u.EdtUrlPruebasFeDe, "URL_PRUEBAS_FE_DE"},
        {u.EdtConsecutivoFacturaFe, "CONSECUTIVO_FACTURA_FE"},
        {u.EdtResolucionFacturaFe, "RESOLUCION_FACTURA_FE"},
        {u.EdtPrefijoFacturaFe, "PREFIJO_FACTURA_FE"},
        {u.EdtConsecutivoFacturafFe, "CONSECUTIVO_FACTURAF_FE"},
        {u.EdtFechaVenceFacturaFe, "FECHA_VENCE_FACTURA_FE"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    Enlace().Casilla(u.ChkVisor, QStringLiteral("VISOR"));
    Enlace().Casilla(u.ChkPesoInverso, QStringLiteral("PESO_INVERSO"));
    // The code: two characters, no minus sign.
    u.EdtCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), u.EdtCodigo));
    for (QLineEdit* e :
         {u.EdtTamanoFuente, u.EdtPruebasConsIniFactFe, u.EdtPruebasConsFinFactFe, u.EdtPruebasConsIniNcFe,
          u.EdtPruebasConsIniFactFee, u.EdtPruebasConsFinFactFee, u.EdtPruebasConsIniNcFee})
        SoloDigitos(e);

    // The lists.
    LlenarFormatos(u.CmbFormatoImpresion, t, QStringLiteral("FORMATO_IMPRESION"));
    DesplegarSoloConFoco(u.CmbFormatoImpresion);
    LlenarLista(u.CmbDefectoFactura, {QStringLiteral("M"), QStringLiteral("D")},
                {QStringLiteral("Factura Electrónica POS"), QStringLiteral("Factura Electrónica de Venta")}, t,
                QStringLiteral("DEFECTO_FACTURA"));
    LlenarLista(u.CmbOrdenCaptura, {QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("N")},
                {QStringLiteral("Código de barras"), QStringLiteral("Referencia"), QStringLiteral("Nombre")}, t,
                QStringLiteral("ORDEN_CAPTURA"));
    LlenarLista(u.CmbComandoPole, {QStringLiteral("0"), QStringLiteral("1")},
                {QStringLiteral("EPSON"), QStringLiteral("CD5220")}, t, QStringLiteral("COMANDO_POLE"));
    const std::pair<datos::TcxMaDBComboBox*, const char*> siNo[] = {{u.CmbImprimeFiscal, "IMPRIME_FISCAL"},
                                                                    {u.CmbConsecutivoxpartes, "CONSECUTIVOXPARTES"},
                                                                    {u.CmbPruebasFe, "PRUEBAS_FE"},
                                                                    {u.CmbPruebasFee, "PRUEBAS_FEE"},
                                                                    {u.CmbContingenciaFep, "CONTINGENCIA_FEP"}};
    for (const auto& [combo, campo] : siNo)
        LlenarLista(combo, kSiNo, kSiNoTexto, t, QLatin1String(campo));
    // Searches the whole content, so a combo of this type added on another tab is included without
    // a line here. The device panel's lists are plain QComboBox objects and are not touched.
    for (auto* combo : Contenido()->findChildren<datos::TcxMaDBComboBox*>())
        combo->SetMostrarTextoLista(true);

    // The entry rules.
    Requeridos({u.EdtCodigo, u.EdtDescripcion});
    // These three are not in the required list above, yet a change in them runs the same check
    // again.
    for (QLineEdit* e : {u.EdtPlaca, u.EdtUbicacion, u.EdtCodigoVenta})
        connect(e, &QLineEdit::textChanged, this, &TFrmPsDetalleCartillaCajas::ComprobarRequeridos);
    for (QWidget* w : std::initializer_list<QWidget*>{u.CmbFormatoImpresion, u.EdtTamanoFuente, u.CmbDefectoFactura,
                                                      u.EdtConsecutivoFactura, u.EdtConsecutivoFacturaFe})
        CadenaEntrada(w, {u.EdtDescripcion});
    ProtegerPestanas(u.PgCajas, {u.EdtCodigo});
    connect(u.EdtCodigo, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartillaCajas::SalirCodigo);
    connect(u.EdtConsecutivoFactura, &QLineEdit::editingFinished, this, [this] { SalirConsecutivo(0); });
    connect(u.EdtConsecutivoFacturaFe, &QLineEdit::editingFinished, this, [this] { SalirConsecutivo(1); });
    connect(u.PgCajas, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaCajas::PgCajasChange);
    // currentIndexChanged also fires when the program changes the selection, so the counter
    // editors follow the row being shown. The two test combos below use activated instead, which
    // fires only on a user's choice; otherwise showing a row could raise the exclusion message.
    connect(u.CmbConsecutivoxpartes, &QComboBox::currentIndexChanged, this,
            &TFrmPsDetalleCartillaCajas::CmbConsecutivoxpartesChange);
    connect(u.ChkVisor, &QCheckBox::toggled, this, &TFrmPsDetalleCartillaCajas::ChkVisorChange);
    connect(u.CmbPruebasFe, &QComboBox::activated, this, [this] { CmbPruebasCerrado(true); });
    connect(u.CmbPruebasFee, &QComboBox::activated, this, [this] { CmbPruebasCerrado(false); });
    connect(u.BtnCambiarPos, &QPushButton::clicked, this, [this] { BtnCambiarClick(kNumeracionNormal); });
    connect(u.BtnCambiarPosContingencia, &QPushButton::clicked, this,
            [this] { BtnCambiarClick(kNumeracionContingencia); });

    // The device panel: one drop-down for both strings.
    pnlDispositivo_ = new QFrame(this, Qt::Popup);
    panel_->setupUi(pnlDispositivo_);
    // The order of this array is a contract: ListasDispositivo() fills the lists by position, and
    // DesplegarDispositivo and CerrarDispositivo use the same positions in parametros.indices.
    // Reordering one of them alone would put, for example, the parity choice in the data-bits
    // list.
    const std::array<QComboBox*, 6> listas = {panel_->CmbPuerto,  panel_->CmbBits,   panel_->CmbDatos,
                                              panel_->CmbParidad, panel_->CmbParada, panel_->CmbFlujo};
    for (size_t i = 0; i < listas.size(); ++i)
        listas[i]->addItems(ListasDispositivo()[i]);
    panel_->EdtFactor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), panel_->EdtFactor));
    // The popup has no accept button wired here; Qt hides it when the user clicks outside. The
    // Hide event caught by eventFilter is therefore the moment at which its values are collected.
    pnlDispositivo_->installEventFilter(this);
    connect(u.BtnParametrosBascula, &QToolButton::clicked, this, [this] { DesplegarDispositivo(true); });
    connect(u.BtnParametrosVisor, &QToolButton::clicked, this, [this] { DesplegarDispositivo(false); });

    // The discount ranges: whole numbers shown ",0".
    descuentos_ = std::make_unique<TTablaBD>(Lista().Datos().Transaccion(), QStringLiteral("DESCUENTO_TOTAL_FACTURA"),
                                             QStringList{QStringLiteral("DTF_CAJA"), QStringLiteral("DTF_VR_INICIAL")});
    // A range is identified by till and initial value. Two ranges of one till that both start at 0
    // therefore collide, and the user reads kDescuentoRepetido in place of the engine's text.
    descuentos_->Traducciones = {{kRepetido, kDescuentoRepetido}};
    for (const char* c : {"DTF_VR_INICIAL", "DTF_VR_FINAL", "DTF_PORCENTAJE"})
        descuentos_->FieldByName(QLatin1String(c)).SetDisplayFormat(QStringLiteral(",0"));
    // The filter reads cajaDescuentos_ each time it runs, not when it is installed. After that
    // member changes, the table has to be filtered again or it keeps the rows accepted for the
    // previous till.
    descuentos_->OnFilterRecord = [this](datos::TDataSet& ds, bool& acepta) {
        acepta = ds.FieldByName(QStringLiteral("DTF_CAJA")).AsInteger() == cajaDescuentos_;
    };
    // A new row takes the same till number the filter tests, so it stays visible in the grid. It
    // starts as the range 0 to 1 with 0 percent.
    descuentos_->OnNewRecord = [this](datos::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("DTF_CAJA")).SetAsInteger(cajaDescuentos_);
        ds.FieldByName(QStringLiteral("DTF_VR_INICIAL")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("DTF_VR_FINAL")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("DTF_PORCENTAJE")).SetAsInteger(0);
    };
    modeloDescuentos_.SetDataSet(descuentos_.get());
    datos::TColumna inicial, final, porcentaje;
    inicial.FieldName = QStringLiteral("DTF_VR_INICIAL");
    inicial.Titulo = QStringLiteral("Valor Inicial");
    final.FieldName = QStringLiteral("DTF_VR_FINAL");
    final.Titulo = QStringLiteral("Valor Final");
    porcentaje.FieldName = QStringLiteral("DTF_PORCENTAJE");
    porcentaje.Titulo = QStringLiteral("Porcentaje");
    for (datos::TColumna* c : {&inicial, &final, &porcentaje})
        c->Ancho = 140;
    modeloDescuentos_.SetColumnas({inicial, final, porcentaje});
    u.GrdDescuentos->setModel(&modeloDescuentos_);
    u.GrdDescuentos->setItemDelegate(new DelegadoDescuentos(u.GrdDescuentos));
    connect(&modeloDescuentos_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
}

// The grid is a child widget that Qt deletes after this class's members are gone. Detaching the
// grid from the model, and then the model from the table, keeps either from reaching an object
// already destroyed.
TFrmPsDetalleCartillaCajas::~TFrmPsDetalleCartillaCajas() {
    ui_->GrdDescuentos->setModel(nullptr);
    modeloDescuentos_.SetDataSet(nullptr);
}

// Gives 0 when the table is not open, so callers get a number without checking the state
// themselves.
int TFrmPsDetalleCartillaCajas::Caja() {
    return Tabla().Active() ? int(Tabla().FieldByName(QStringLiteral("CODIGO")).AsInteger()) : 0;
}

// Tells the mode of the form, not the state of the table. The form is shown in modify mode before
// the list starts the edit, so code that writes fields outside a user action also checks State().
bool TFrmPsDetalleCartillaCajas::Editando() { return Tag() == kModoCrear || Tag() == kModoModificar; }

QWidget* TFrmPsDetalleCartillaCajas::PrimerCampo() {
    // The code is disabled when an installed till is modified, and a disabled editor cannot take
    // the focus, so the description takes its place.
    return ui_->EdtCodigo->isEnabled() ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->EdtDescripcion;
}

void TFrmPsDetalleCartillaCajas::AplicarModo() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    try {
        // 1. The test service's address where the till has none.
        datos::TField& url = t.FieldByName(QStringLiteral("URL_PRUEBAS_FE_DE"));
        // The sum asks whether there is a row to write to. An empty table in browse gives 0 + 0
        // and is left alone; the first till being created gives 0 + 1, because the row under
        // insertion is counted separately.
        if (url.AsString().trimmed().isEmpty() && t.RecordCount() + (t.State() == datos::dsInsert ? 1 : 0) > 0) {
            // In browse there is no edit to join, so the address is written and committed on its
            // own, and only if Grabar succeeds. During an edit or insert it is just set in the row
            // and shares the fate of the user's other changes.
            if (t.State() == datos::dsBrowse) {
                t.Edit();
                url.SetAsString(UrlPruebasDefecto());
                if (t.Grabar())
                    Lista().Datos().Confirmar();
            } else {
                url.SetAsString(UrlPruebasDefecto());
            }
        }
        // 2. The test settings are locked while e-invoicing runs in production.
        if (Editando()) {
            // The two modes are independent: Factura governs the invoice test controls and
            // Equivalente the other set. Each set is open only while its mode is 0.
            const TModosFel modos = LeerModosFel(t.Transaccion());
            for (QWidget* w : std::initializer_list<QWidget*>{u.CmbPruebasFe, u.GrpPruebasFe})
                w->setEnabled(modos.Factura == 0);
            for (QWidget* w : std::initializer_list<QWidget*>{u.CmbPruebasFee, u.GrpPruebasFee})
                w->setEnabled(modos.Equivalente == 0);
        }
    } catch (const plataforma::Error& e) {
        // A failure here is shown but does not stop the method. The steps below still run, so the
        // controls end up matching the row.
        MostrarError(e);
    }
    // 3. The code; an installed till keeps its own.
    u.EdtCodigo->setEnabled(Tag() != kModoModificar ||
                            t.FieldByName(QStringLiteral("INSTALADA")).AsString().trimmed() != u"S");
    // The font size once the edit has begun (the list starts it after showing the form).
    QTimer::singleShot(0, this, [this] {
        // By the time this runs, the edit may have been refused or already ended, so mode and
        // state are both tested again. Passing this as the timer's context drops the call if the
        // form is destroyed first.
        TTablaBD& tabla = Tabla();
        if (!Editando() || (tabla.State() != datos::dsEdit && tabla.State() != datos::dsInsert))
            return;
        datos::TField& fuente = tabla.FieldByName(QStringLiteral("TAMANO_FUENTE"));
        // Null and 0 both mean that no size was chosen and become 8; a stored 12 stays. Mostrar is
        // needed because the editors were filled before this change.
        if (fuente.IsNull() || fuente.AsInteger() == 0) {
            fuente.SetAsInteger(8);
            Enlace().Mostrar();
        }
    });
    // The editors must hold the row before the next two calls, which read the controls and not the
    // fields. Those calls are made explicitly because Qt sends no change signal when the new row
    // has the same value as the previous one.
    Enlace().Mostrar();
    // 4. The states that follow the row.
    CmbConsecutivoxpartesChange();
    ChkVisorChange();
}

// ---- Tabs and the states that follow the row -------------------------------------------------------------

void TFrmPsDetalleCartillaCajas::PgCajasChange() {
    auto& u = *ui_;
    QWidget* actual = u.PgCajas->currentWidget();
    if (actual == u.TabParametros)
        ChkVisorChange();
    else if (actual == u.TabDescuentos)
        AbrirDescuentos();
}

void TFrmPsDetalleCartillaCajas::AbrirDescuentos() {
    TTablaBD& d = *descuentos_;
    try {
        // A range still being typed survives a change of tab: rereading the table now would
        // disturb the unposted row.
        if (d.State() == datos::dsInsert || d.State() == datos::dsEdit)
            return;
        // Set before the table is opened or filtered, since both depend on it. It also picks up
        // the code of a till being created, which may have been typed after the last visit.
        cajaDescuentos_ = Caja();
        if (!d.Active()) {
            d.SetFiltered(true);
            d.Open();
        } else {
            // Rereads the rows and then applies the filter again, because the till may differ from
            // the one of the previous visit.
            d.Refrescar();
            d.Refiltrar();
        }
        // Offers an empty row ready for typing. GrabarLaterales cancels it if it is still unposted
        // when the till is saved.
        if (Editando())
            d.Append();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsDetalleCartillaCajas::CmbConsecutivoxpartesChange() {
    auto& u = *ui_;
    // The counters are typed only under "No"; "Cambiar" shows only under "Si".
    const QString v = u.CmbConsecutivoxpartes->Valor();
    // The two tests are separate, so an empty value, as in a row without a choice, both locks the
    // counters and hides the buttons.
    for (QLineEdit* e : {u.EdtConsecutivoFactura, u.EdtConsecutivoFacturaFe})
        e->setEnabled(v == QLatin1String("N"));
    for (QPushButton* b : {u.BtnCambiarPos, u.BtnCambiarPosContingencia})
        b->setVisible(v == QLatin1String("S"));
}

void TFrmPsDetalleCartillaCajas::ChkVisorChange() {
    auto& u = *ui_;
    const bool visor = u.ChkVisor->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{u.EdtParametrosVisor, u.BtnParametrosVisor, u.CmbComandoPole})
        w->setEnabled(visor);
}

// Keeps the two test settings from being on together. The choice just made is the one turned back
// to "N"; the one already on stays. For example, choosing "S" for PRUEBAS_FE while PRUEBAS_FEE is
// "S" resets PRUEBAS_FE.
void TFrmPsDetalleCartillaCajas::CmbPruebasCerrado(bool factura) {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    datos::TcxMaDBComboBox* este = factura ? u.CmbPruebasFe : u.CmbPruebasFee;
    datos::TcxMaDBComboBox* otro = factura ? u.CmbPruebasFee : u.CmbPruebasFe;
    // A combo that is disabled does not count as a conflict, even if its stored value is "S":
    // AplicarModo has locked it because its documents no longer run in test.
    if (!Editando() || este->Valor() != u"S" || !otro->isEnabled() || otro->Valor() != u"S")
        return;
    t.FieldByName(factura ? QStringLiteral("PRUEBAS_FE") : QStringLiteral("PRUEBAS_FEE"))
        .SetAsString(QStringLiteral("N"));
    MensajeDlg(kPruebasExcluyentes, {}, mtInformation, mbOK);
}

// ---- The code and the counters ------------------------------------------------------------------------

void TFrmPsDetalleCartillaCajas::SalirCodigo() {
    const QString texto = ui_->EdtCodigo->text().trimmed();
    // An empty or invalid code is left without a message here, and no search is made with it.
    if (texto.isEmpty() || !CodigoCajaValido(texto))
        return;
    // The search goes by number, so "07" and "7" lead to the same till.
    const QVariant codigo = texto.toInt();
    try {
        if (Tag() == kModoCrear)
            IrAClaveExistente(QStringLiteral("CODIGO"), codigo);
        else if (Tag() == kModoModificar)
            IrAOtraClave(QStringLiteral("CODIGO"), codigo);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Checks one counter when its editor is left: 0 for the normal group, 1 for the contingency one. A
// refused value is replaced by the one the field had before the edit, then the reason is shown and
// the focus returns.
void TFrmPsDetalleCartillaCajas::SalirConsecutivo(int contingencia) {
    if (!Editando())
        return;
    auto& u = *ui_;
    QLineEdit* editor = contingencia ? u.EdtConsecutivoFacturaFe : u.EdtConsecutivoFactura;
    const TGrupoConsecutivo& g = ColumnasGrupo(GrupoConsecutivo(kModuloCaja, 1, kClasePos, contingencia));
    TTablaBD& t = Tabla();
    // Brings the typed text into the field first; the check below compares the field with its
    // OldValue and would otherwise see the previous content.
    Enlace().Escribir(editor);
    datos::TField& f = t.FieldByName(g.Inicial);
    try {
        const TRechazoConsecutivo r = ValidarSalidaConsecutivo(
            Lista().Datos().Transaccion(), f.OldValue().toString(), f.AsString(), t.FieldByName(g.Prefijo).AsString(),
            u.CmbConsecutivoxpartes->Valor() == QLatin1String("S"), kClasePos);
        if (r == TRechazoConsecutivo::Ninguno)
            return;
        // The old value is restored before the message opens, so the refused number is gone even
        // if the user then goes elsewhere.
        f.SetValue(f.OldValue());
        Enlace().Mostrar();
        MensajeDlg(MensajeRechazoConsecutivo(r), {}, mtInformation, mbOK);
        // Deferred because editingFinished can arrive in the middle of a focus change, which would
        // undo an immediate setFocus. The editor is the timer's context, so nothing runs if it has
        // been destroyed.
        QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsDetalleCartillaCajas::BtnCambiarClick(int contingencia) {
    if (!Editando())
        return;
    if (MensajeDlg(kPreguntaCambiarConsecutivos, {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    auto& u = *ui_;
    // The dialog receives the list's transaction, the same one this detail works in, and not one
    // of its own. Modulo, CodigoCaja, Clase and Contingencia must be set before exec.
    auto* d = new TFrmPsMantenimientoConsecutivos(Lista().Datos().Transaccion(), this);
    d->Modulo = kModuloCaja;
    d->CodigoCaja = Caja();
    d->Clase = kClasePos;
    d->Contingencia = contingencia;
    // Hands over the prefix, first and last number editors of the chosen group together with the
    // link that binds them. Mixing editors of both groups would join one group's prefix with the
    // other's range.
    if (contingencia)
        d->Editores = {u.EdtPrefijoFacturaFe, u.EdtConsecutivoFacturaFe, u.EdtConsecutivoFacturafFe, &Enlace()};
    else
        d->Editores = {u.EdtPrefijoFactura, u.EdtConsecutivoFactura, u.EdtConsecutivoFacturaf, &Enlace()};
    d->exec();
}

// ---- The device panel ---------------------------------------------------------------------------------

bool TFrmPsDetalleCartillaCajas::DesplegarDispositivo(bool bascula) {
    auto& u = *ui_;
    auto& p = *panel_;
    TParametrosDispositivo parametros;
    try {
        parametros = LeerParametrosDispositivo(
            Tabla()
                .FieldByName(bascula ? QStringLiteral("PARAMETROS_BASCULA") : QStringLiteral("PARAMETROS_VISOR"))
                .AsString(),
            bascula);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
    // One panel serves both strings, so this records which column CerrarDispositivo must write
    // back to.
    panelBascula_ = bascula;
    const std::array<QComboBox*, 6> listas = {p.CmbPuerto,  p.CmbBits,   p.CmbDatos,
                                              p.CmbParidad, p.CmbParada, p.CmbFlujo};
    for (size_t i = 0; i < listas.size(); ++i)
        listas[i]->setCurrentIndex(parametros.indices[i]);
    // Separator and factor belong to the scale only; for the display they are disabled and
    // emptied, so values left from an earlier scale are not carried over.
    p.EdtSeparador->setEnabled(bascula);
    p.EdtFactor->setEnabled(bascula);
    p.EdtSeparador->setText(bascula ? parametros.separador : QString());
    p.EdtFactor->setText(bascula ? parametros.factor : QString());
    p.EdtEscritura->setText(parametros.escritura);
    QLineEdit* editor = bascula ? u.EdtParametrosBascula : u.EdtParametrosVisor;
    pnlDispositivo_->move(editor->mapToGlobal(QPoint(0, editor->height())));
    // Marks the panel as holding values to collect. CerrarDispositivo clears it on entry, so a
    // further Hide event writes nothing.
    panelAbierto_ = true;
    pnlDispositivo_->show();
    return true;
}

void TFrmPsDetalleCartillaCajas::CerrarDispositivo() {
    if (!panelAbierto_)
        return;
    panelAbierto_ = false;
    auto& p = *panel_;
    TParametrosDispositivo parametros;
    parametros.bascula = panelBascula_;
    const std::array<QComboBox*, 6> listas = {p.CmbPuerto,  p.CmbBits,   p.CmbDatos,
                                              p.CmbParidad, p.CmbParada, p.CmbFlujo};
    // A list without a selection reports -1, which is no valid position; it is stored as 0, the
    // first entry.
    for (size_t i = 0; i < listas.size(); ++i)
        parametros.indices[i] = std::max(0, listas[i]->currentIndex());
    parametros.separador = p.EdtSeparador->text();
    parametros.factor = p.EdtFactor->text();
    parametros.escritura = p.EdtEscritura->text();
    if (panelBascula_) {
        p.EdtSeparador->setEnabled(false);
        p.EdtFactor->setEnabled(false);
    }
    TTablaBD& t = Tabla();
    // The panel also opens when the till is only being consulted. The controls are reset above in
    // that case too, but the row is left untouched unless an edit or insert is under way.
    if (!Editando() || (t.State() != datos::dsEdit && t.State() != datos::dsInsert))
        return;
    t.FieldByName(panelBascula_ ? QStringLiteral("PARAMETROS_BASCULA") : QStringLiteral("PARAMETROS_VISOR"))
        .SetAsString(EscribirParametrosDispositivo(parametros));
    Enlace().Mostrar();
}

bool TFrmPsDetalleCartillaCajas::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == pnlDispositivo_ && evento->type() == QEvent::Hide)
        CerrarDispositivo();
    // The event goes on to the base class after the values are collected, so its own filtering
    // still applies to the panel and other watched objects.
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}

// ---- "Aceptar" ----------------------------------------------------------------------------------------

bool TFrmPsDetalleCartillaCajas::ValidarAceptar() {
    TTablaBD& t = Tabla();
    // Comes before the comparison so that it is made on the row with its pending edits, including
    // a counter changed just before accepting.
    t.UpdateRecord();
    // Shifts are looked up only if some counter column has changed, so editing just the
    // description is accepted with a shift open. This covers values that the exit checks did not
    // see.
    if (!ConsecutivosCambiados(t, ColumnasConsecutivosCaja()).isEmpty() && HayTurnosAbiertos(Lista().Datos().Base())) {
        MensajeDlg(kTurnosAbiertosConsecutivo, {}, mtInformation, mbOK);
        return false;
    }
    return true;
}

void TFrmPsDetalleCartillaCajas::GrabarLaterales() {
    // The empty row the grid offers is not a range: only the posted rows stay.
    if (descuentos_->Active() && descuentos_->State() != datos::dsBrowse)
        descuentos_->Cancel();
}

void TFrmPsDetalleCartillaCajas::closeEvent(QCloseEvent* evento) {
    CerrarFormatos();
    TFrmPsDetalleCartilla::closeEvent(evento);
}
