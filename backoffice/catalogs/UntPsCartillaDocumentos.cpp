/*
 * Lists the document types and edits them in a detail form, protecting those that already have
 * movements. MovimientosTipoDocumento answers for both sides: the list refuses the deletion when
 * it counts any, and the detail locks the type and class editors. The accounts of a type follow
 * its life, created by GrabarLaterales for a new type and removed by BorrarDependientes with the
 * old one. In the detail, ComprobarClaseUnica serves two callers: eventFilter uses it only to warn
 * as the class is left, while ValidarAceptar returns its result and so can refuse the entry.
 */
#include "backoffice/catalogs/UntPsCartillaDocumentos.h"

#include "backoffice/catalogs/Documentos.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaDocumentos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

QString NombreClaseDocumento(const QString& clase) {
    static const std::pair<const char*, const char*> kClases[] = {{"EB", "ENTRADA DE BODEGA"},
                                                                  {"ET", "ENTRADA POR TRASLADO"},
                                                                  {"SB", "SALIDA DE BODEGA"},
                                                                  {"ST", "SALIDA POR TRASLADO"},
                                                                  {"IF", "AJUSTE POR INVENTARIO FISICO"},
                                                                  {"AC", "AJUSTE AL COSTO"},
                                                                  {"CE", "COMPROBANTE DE EGRESO"},
                                                                  {"RC", "RECIBO DE CAJA"}};
    // Trimmed first, so a code padded with blanks still matches. The comparison is case-sensitive:
    // EB gives ENTRADA DE BODEGA, while eb comes back unchanged.
    const QString c = clase.trimmed();
    for (const auto& [codigo, nombre] : kClases)
        if (c == QLatin1String(codigo))
            return QLatin1String(nombre);
    return c;
}

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaDocumentos::TFrmPsCartillaDocumentos(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::ListaDocumentos, QStringLiteral("Documentos"), QStringLiteral("Lista de documentos"),
                     padre) {
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaDocumentos::Columnas() {
    return {Columna(QStringLiteral("TIPO"), QStringLiteral("TIPO"), 60),
            Columna(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 240),
            Columna(QStringLiteral("CONSECUTIVO"), QStringLiteral("CONSECUTIVO"), 100),
            Columna(QStringLiteral("AUTOMATICO"), QStringLiteral("INC."), 40),
            Columna(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("CLASE"), 220)};
}

void TFrmPsCartillaDocumentos::PrepararTabla() {
    // Only the text meant for display is translated. With mostrar false the handler returns the
    // stored code, so EB stays EB for whoever needs the value.
    Tabla().FieldByName(QStringLiteral("TIPO_DOCUMENTO")).OnGetText = [](datos::TField& f, QString& texto,
                                                                         bool mostrar) {
        texto = mostrar ? NombreClaseDocumento(f.AsString()) : f.AsString();
    };
}

bool TFrmPsCartillaDocumentos::PuedeBorrar() {
    TTablaBD& t = Tabla();
    // Type and class go together because the class decides which movements are searched. A
    // database error is not caught here and reaches the caller.
    if (MovimientosTipoDocumento(Datos().Transaccion(), t.FieldByName(QStringLiteral("TIPO")).AsString(),
                                 t.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString()) > 0) {
        MensajeDlg(kDocumentoConMovimiento, {}, mtError, mbOK);
        return false;
    }
    return true;
}

// Reads the type and class from the current row, so it has to run while the row being deleted is
// still the current one. The accounts go only when BorraCuentasConTipo accepts that pair.
void TFrmPsCartillaDocumentos::BorrarDependientes() {
    TTablaBD& t = Tabla();
    const QString tipo = t.FieldByName(QStringLiteral("TIPO")).AsString();
    if (BorraCuentasConTipo(tipo, t.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString()))
        BorrarCuentasDocumento(Datos().Transaccion(), tipo);
}

TFrmPsDetalleCartilla* TFrmPsCartillaDocumentos::CrearDetalle() { return new TFrmPsDetalleCartillaDocumentos(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaDocumentos::TFrmPsDetalleCartillaDocumentos(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaDocumentos>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    Enlace().Edicion(u.EdtTipo, QStringLiteral("TIPO"));
    Enlace().Edicion(u.EdtConsecutivo, QStringLiteral("CONSECUTIVO"));
    Enlace().Edicion(u.EdtNombre, QStringLiteral("NOMBRE"));
    Enlace().Casilla(u.ChkAutomatico, QStringLiteral("AUTOMATICO"));
    // Up to four letters or digits, the width to which the type is padded at the start of document
    // numbers: FV01 is accepted, FV-1 is not.
    u.EdtTipo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,4}")), u.EdtTipo));
    SoloDigitos(u.EdtConsecutivo);

    // FormCreate: the classes (never EC nor SC) and the layouts.
    try {
        fb::Query q(t.Base(), t.Transaccion(),
                    QStringLiteral("SELECT * FROM DOCUMENTO WHERE TIPO <> 'EC' AND TIPO <> 'SC' ORDER BY TIPO"));
        q.ExecQuery();
        // The rows are loaded into a member because the query object ends with this block.
        clases_.CargarConsulta(q);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // If the query failed, the class list is left unfilled and the rest of the form is still
    // built.
    if (clases_.Active())
        LlenarCombo(u.CmbClase, clases_, QStringLiteral("TIPO"), QStringLiteral("NOMBRE"), t,
                    QStringLiteral("TIPO_DOCUMENTO"));
    LlenarFormatos(u.CmbFormatoImpresion, t, QStringLiteral("FORMATO_IMPRESION"));
    for (auto* combo : {u.CmbClase, u.CmbFormatoImpresion}) {
        combo->SetMostrarTextoLista(true);
        DesplegarSoloConFoco(combo);
    }

    // The entry rules.
    Requeridos({u.EdtTipo, u.EdtConsecutivo, u.EdtNombre, u.CmbClase});
    CadenaEntrada(u.EdtConsecutivo, {u.EdtTipo});
    CadenaEntrada(u.EdtNombre, {u.EdtTipo, u.EdtConsecutivo});
    CadenaEntrada(u.CmbClase, {u.EdtTipo, u.EdtConsecutivo, u.EdtNombre});
    connect(u.EdtTipo, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartillaDocumentos::SalirTipo);
    connect(u.EdtConsecutivo, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartillaDocumentos::SalirConsecutivo);
    // The class has no slot of its own as the two editors above do; eventFilter watches for its
    // loss of focus.
    u.CmbClase->installEventFilter(this);
}

TFrmPsDetalleCartillaDocumentos::~TFrmPsDetalleCartillaDocumentos() = default;

// AplicarModo disables the type editor when the type has movements, and a disabled widget cannot
// take the focus, so entry then starts at the number.
QWidget* TFrmPsDetalleCartillaDocumentos::PrimerCampo() {
    return ui_->EdtTipo->isEnabled() ? static_cast<QWidget*>(ui_->EdtTipo) : ui_->EdtConsecutivo;
}

void TFrmPsDetalleCartillaDocumentos::AplicarModo() {
    // Only a stored type can have movements, so the other modes skip the query and leave both
    // editors enabled.
    bool libre = true;
    if (Tag() == kModoModificar) {
        TTablaBD& t = Tabla();
        try {
            libre = MovimientosTipoDocumento(t.Transaccion(), t.FieldByName(QStringLiteral("TIPO")).AsString(),
                                             t.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString()) == 0;
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    // Set in both directions each time, so a lock applied for one row does not remain for the
    // next.
    ui_->EdtTipo->setEnabled(libre);
    ui_->CmbClase->setEnabled(libre);
}

void TFrmPsDetalleCartillaDocumentos::SalirTipo() {
    const QString tipo = ui_->EdtTipo->text().trimmed();
    if (tipo.isEmpty())
        return;
    try {
        // Each of the two modes has its own lookup for the typed key; in any other mode leaving
        // the editor does nothing.
        if (Tag() == kModoCrear)
            IrAClaveExistente(QStringLiteral("TIPO"), tipo);
        else if (Tag() == kModoModificar)
            IrAOtraClave(QStringLiteral("TIPO"), tipo);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsDetalleCartillaDocumentos::SalirConsecutivo() {
    QLineEdit* e = ui_->EdtConsecutivo;
    if (e->text().trimmed().isEmpty() || (Tag() != kModoCrear && Tag() != kModoModificar))
        return;
    // A blank number returns earlier and stays blank, so it is never turned into a formatted one.
    e->setText(ConsecutivoDocumento(e->text().trimmed()));
    // Qt does not emit textEdited for setText, so the rewritten number is handed to the link
    // explicitly.
    Enlace().Escribir(e);
}

bool TFrmPsDetalleCartillaDocumentos::ComprobarClaseUnica() {
    const QString clase = ui_->CmbClase->Valor();
    // Classes that allow several types pass here without a query. For RC the database is then
    // asked about types other than the one typed, so a type does not clash with itself. Both
    // values come from the controls, not from the row.
    if (!ClaseDeTipoUnico(clase))
        return true;
    if (!OtroTipoDeClase(Tabla().Transaccion(), clase, ui_->EdtTipo->text()))
        return true;
    // Deferred to the event loop because this can run inside the combo's own FocusOut, while the
    // focus is still moving to another widget. The combo is the timer's context, so the call is
    // dropped if it is destroyed first.
    QTimer::singleShot(0, ui_->CmbClase, [this] { ui_->CmbClase->setFocus(); });
    MensajeDlg(kDocumentoClaseUnica, {}, mtInformation, mbOK);
    return false;
}

bool TFrmPsDetalleCartillaDocumentos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->CmbClase && evento->type() == QEvent::FocusOut && Tag() == kModoCrear) {
        try {
            // The result is ignored: the user is warned here, and the refusal is left to
            // ValidarAceptar.
            ComprobarClaseUnica();
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}

// Also covers a class changed while modifying, which eventFilter does not check as it is left.
bool TFrmPsDetalleCartillaDocumentos::ValidarAceptar() {
    // Only one type of class RC and one of class CE: the others would share
    // the cash receipts' or the vouchers' numbering.
    return ComprobarClaseUnica();
}

void TFrmPsDetalleCartillaDocumentos::GrabarLaterales() {
    // Only a new type needs its accounts created. The type is read from the row and the table's
    // own transaction is used, so the accounts are committed or rolled back together with it.
    if (Tag() == kModoCrear)
        CrearCuentasDocumento(Tabla().Transaccion(), Tabla().FieldByName(QStringLiteral("TIPO")).AsString());
}

void TFrmPsDetalleCartillaDocumentos::closeEvent(QCloseEvent* evento) {
    // Releases the print layouts that the constructor loaded through LlenarFormatos, before the
    // base class handles the close.
    CerrarFormatos();
    TFrmPsDetalleCartilla::closeEvent(evento);
}
