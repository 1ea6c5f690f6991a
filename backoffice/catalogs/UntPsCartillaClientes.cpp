/*
 * Shows the customer directory and edits one customer in a tabbed detail bound to the table row.
 * The list half prepares display formats and a calculated city name that the detail's combos rely
 * on. In the detail, AplicarModo sets up each showing: it refills the lists, decides whether the
 * identification is locked and loads what is not bound to a field, namely the responsibility codes
 * and the photo. The class held in the row then governs which keys the identification accepts, how
 * it is normalised and whether the acquirer query is offered. ValidarAceptar makes the last checks
 * and copies the responsibility codes into the row.
 */
#include "backoffice/catalogs/UntPsCartillaClientes.h"

#include "backoffice/catalogs/Clientes.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/FrmPsCodeResponsibility.h"
#include "common/RutasRegistro.h"
#include "common/caja/ReglasClientes.h"
#include "platform/Rutas.h"
#include "ui_UntPsDetalleCartillaClientes.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTimer>

namespace {

// The name links three places: PrepararTabla adds the field, its OnCalcFields fills it and the
// detail's two city combos display it.
const QString kNombreCiudad = QStringLiteral("CIU_NOMBRE_COMPLETO");

// Tabs of the detail, in order.
enum : int { kTabBasicos = 0, kTabCondiciones = 1, kTabAdicionales = 2 };

// Shared by the customer's and the contact's tax regime. The field stores 48 or 49 and the combo
// shows the text in the same position.
void ListaRegimenFiscal(datos::TcxMaDBComboBox* combo, TTablaBD& t, const QString& campo) {
    LlenarLista(combo, {QStringLiteral("48"), QStringLiteral("49")},
                {QStringLiteral("Responsable del impuesto sobre las ventas - IVA (48)"),
                 QStringLiteral("No responsable de IVA (49)")},
                t, campo);
}

// A look-up list read now in the table's transaction.
void ListaConsulta(datos::TcxMaDBComboBox* combo, TTablaBD& t, const QString& campo, const QString& sql) {
    datos::TClientDataSet lista;
    fb::Query q(t.Base(), t.Transaccion(), sql);
    q.ExecQuery();
    lista.CargarConsulta(q);
    // The first column of the query is the stored value and the second the text shown, so the
    // order in the SELECT matters: "SELECT CODIGO, USUARIO" keeps CODIGO and displays USUARIO.
    LlenarCombo(combo, lista, lista.Fields(0).FieldName(), lista.Fields(1).FieldName(), t, campo);
}

// Tells editing keys from typed characters, so the identification filter does not block them.
// Backspace, Tab and Enter are named because they carry a text of their own; arrows and Shift have
// none; Ctrl combinations such as copy and paste are recognised by the modifier.
bool TeclaDeControl(const QKeyEvent* tecla) {
    return tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab ||
           tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || tecla->text().isEmpty() ||
           (tecla->modifiers() & Qt::ControlModifier);
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaClientes::TFrmPsCartillaClientes(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Cliente, QStringLiteral("Directorio de clientes"),
                     QStringLiteral("Cartilla de clientes"), padre) {
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaClientes::Columnas() {
    return {Columna(QStringLiteral("IDENTIFICACION"), QStringLiteral("IDENTIFICACIÓN"), 120),
            Columna(QStringLiteral("NOMBRES"), QStringLiteral("NOMBRES"), 180),
            Columna(QStringLiteral("APELLIDOS"), QStringLiteral("APELLIDOS"), 180),
            Columna(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("FIDELIZACIÓN"), 120),
            Columna(QStringLiteral("TIPO_CLIENTE"), QStringLiteral("TIPO CLIENTE"), 100)};
}

void TFrmPsCartillaClientes::PrepararTabla() {
    TTablaBD& t = Tabla();
    // The list of customer types.
    t.FieldByName(QStringLiteral("TIPO_CLIENTE")).OnGetText = [](datos::TField& f, QString& texto, bool mostrar) {
        // For display "F" becomes "Frecuente"; for editing the bare code is returned, so the
        // caption never goes back into the field. A code outside the list is shown as it is.
        const QString tipo = f.AsString().trimmed();
        texto = !mostrar       ? tipo
                : tipo == u"F" ? QStringLiteral("Frecuente")
                : tipo == u"O" ? QStringLiteral("Ocasional")
                               : tipo;
    };
    // The arrears rate is displayed with two decimals, so 1.2345 appears as 1.23. That is why it
    // also gets an edit format below: editing the displayed text would lose the rest of the value.
    for (const auto& [campo, formato] :
         {std::pair{"CUPO_CREDITO", kMascaraImporte}, std::pair{"TOLERANCIA_MORA", QStringLiteral(",0")},
          std::pair{"SUGERIDO_INTMORA", QStringLiteral(",0.00")}, std::pair{"INTCORRIENTE", QStringLiteral("0.00")}})
        t.FieldByName(QLatin1String(campo)).SetDisplayFormat(formato);
    // The arrears rate shows all its decimals while it is edited.
    t.FieldByName(QStringLiteral("SUGERIDO_INTMORA")).SetEditFormat(QStringLiteral("0.00####"));
    // The cities by name and department, keyed by their DANE code.
    TTablaBD& ciudades = Datos().Tabla(TTablaGlobal::Ciudad);
    // The table is obtained from Datos() and not created here, so the field may already exist from
    // an earlier opening and is added only when it is not found.
    if (!ciudades.FindField(kNombreCiudad)) {
        ciudades.AddField(kNombreCiudad, datos::ftString, 124, datos::fkCalculated);
        ciudades.OnCalcFields = [](datos::TDataSet& ds) {
            // A city "Cali" in the department "Valle" gives "Cali - Valle", which tells apart
            // cities of the same name. Both parts are trimmed so that padding does not end up
            // inside the text.
            ds.FieldByName(kNombreCiudad)
                .SetAsString(ds.FieldByName(QStringLiteral("CIU_NOMBRE")).AsString().trimmed() + QStringLiteral(" - ") +
                             ds.FieldByName(QStringLiteral("CIU_NOMBRE_DEPARTAMENTO")).AsString().trimmed());
        };
    }
    CiudadesPorNombre(Datos());
}

// Returning false stops the delete, and the message is shown here first so that the user knows the
// reason.
bool TFrmPsCartillaClientes::PuedeBorrar() {
    if (!ClienteConMovimiento(Tabla(), Tabla().FieldByName(QStringLiteral("IDENTIFICACION")).Value()))
        return true;
    MensajeDlg(kClienteConMovimiento, {}, mtError, mbOK);
    return false;
}

TFrmPsDetalleCartilla* TFrmPsCartillaClientes::CrearDetalle() { return new TFrmPsDetalleCartillaClientes(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaClientes::TFrmPsDetalleCartillaClientes(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaClientes>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtIdentificacion, "IDENTIFICACION"},
        {u.EdtVerificacion, "VERIFICACION"},
        {u.EdtNombres, "NOMBRES"},
        {u.EdtApellidos, "APELLIDOS"},
        {u.EdtDireccion, "DIRECCION"},
        {u.EdtEmail, "EMAIL"},
        {u.EdtTelefonos, "TELEFONOS"},
        {u.EdtCelular, "CELULAR"},
        {u.EdtCupoCredito, "CUPO_CREDITO"},
        {u.EdtToleranciaMora, "TOLERANCIA_MORA"},
        {u.EdtSugeridoIntmora, "SUGERIDO_INTMORA"},
        {u.EdtIntcorriente, "INTCORRIENTE"},
        {u.EdtCampoLibre1, "CAMPOLIBRE1"},
        {u.EdtCampoLibre2, "CAMPOLIBRE2"},
        {u.EdtBusinessName, "BUSINESS_NAME"},
        {u.EdtZipCode, "ZIP_CODE"},
        {u.EdtNombreContacto, "NOMBRE_CONTACTO"},
        {u.EdtTelefonosContacto, "TELEFONOS_CONTACTO"},
        {u.EdtCorreoContacto, "CORREO_CONTACTO"},
        {u.EdtNumberIdentification, "NUMBER_IDENTIFICATION"},
        {u.EdtCheckDigit, "CHECK_DIGIT"},
        {u.EdtDistrict, "DISTRICT"},
        {u.EdtLocality, "LOCALITY"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    for (const auto& [casilla, campo] : {std::pair{u.ChkReteica, "RETEICA"}, std::pair{u.ChkReteiva, "RETEIVA"},
                                         std::pair{u.ChkRetefuente, "RETEFUENTE"}})
        Enlace().Casilla(casilla, QLatin1String(campo));
    // The earliest date stands for none.
    u.EdtFechaNacimiento->setMinimumDate(QDate(1900, 1, 1));
    Enlace().Fecha(u.EdtFechaNacimiento, QStringLiteral("FECHA_NACIMIENTO"));
    Enlace().Memo(u.MemObservaciones, QStringLiteral("OBSERVACIONES"));

    LlenarClasesDocumento(u.CmbClase, t, QStringLiteral("CLASE"));
    LlenarClasesDocumento(u.CmbTypeIdentification, t, QStringLiteral("TYPE_IDENTIFICATION"));
    // Values and texts are paired by position, so a new entry goes at the same place in both
    // lists. The letter cannot be derived from the caption: in ESTADO_CIVIL "S" is Soltero and "R"
    // is Separado.
    const std::tuple<datos::TcxMaDBComboBox*, const char*, QStringList, QStringList> listas[] = {
        {u.CmbNaturaleza,
         "NATURALEZA",
         {QStringLiteral("0"), QStringLiteral("1")},
         {QStringLiteral("Persona Natural y asimiladas"), QStringLiteral("Persona Jurídica y asimiladas")}},
        {u.CmbRegimen,
         "REGIMEN",
         {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("S"), QStringLiteral("O"), QStringLiteral("E"),
          QStringLiteral("P"), QStringLiteral("I")},
         {QStringLiteral("Gran Contribuyente"), QStringLiteral("Régimen Común"), QStringLiteral("Régimen Simplificado"),
          QStringLiteral("Entidad Oficial"), QStringLiteral("Especial"), QStringLiteral("Persona Natural"),
          QStringLiteral("Profesional Independiente")}},
        {u.CmbEstadoCivil,
         "ESTADO_CIVIL",
         {QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("R")},
         {QStringLiteral("Soltero"), QStringLiteral("Casado"), QStringLiteral("Union libre"), QStringLiteral("Viudo"),
          QStringLiteral("Separado")}},
        {u.CmbSexo,
         "SEXO",
         {QStringLiteral("M"), QStringLiteral("F")},
         {QStringLiteral("Masculino"), QStringLiteral("Femenino")}},
    };
    for (const auto& [combo, campo, valores, textos] : listas)
        LlenarLista(combo, valores, textos, t, QLatin1String(campo));
    ListaRegimenFiscal(u.CmbTaxRegime, t, QStringLiteral("TAX_REGIME"));
    ListaRegimenFiscal(u.CmbTaxRegimeContact, t, QStringLiteral("TAX_REGIME_CONTACT"));
    // This is the same table the list's PrepararTabla extends, so kNombreCiudad must have been
    // added before these two combos are filled.
    TTablaBD& ciudades = Lista().Datos().Tabla(TTablaGlobal::Ciudad);
    LlenarCombo(u.CmbCiudad, ciudades, QStringLiteral("CIU_CODIGO_DANE"), kNombreCiudad, t, QStringLiteral("CIUDAD"));
    LlenarCombo(u.CmbCityCode, ciudades, QStringLiteral("CIU_CODIGO_DANE"), kNombreCiudad, t,
                QStringLiteral("CITY_CODE"));
    // The cities show their name and department; the field keeps the DANE code.
    u.CmbCiudad->SetMostrarTextoLista(true);
    u.CmbCityCode->SetMostrarTextoLista(true);

    // The entry rules.
    Requeridos({u.EdtNombres, u.CmbClase});
    CadenaEntrada(u.EdtNombres, {u.CmbClase, u.EdtIdentificacion});
    for (QWidget* w : std::initializer_list<QWidget*>{u.EdtApellidos, u.CmbCiudad, u.EdtDireccion, u.EdtEmail,
                                                      u.EdtTelefonos, u.EdtCelular, u.CmbActividadEconomica})
        CadenaEntrada(w, {u.EdtNombres, u.CmbClase, u.EdtIdentificacion});
    for (QWidget* w :
         std::initializer_list<QWidget*>{u.CmbClase, u.CmbNaturaleza, u.CmbRegimen, u.CmbTypeIdentification})
        CadenaEntrada(w, {u.EdtIdentificacion});
    ProtegerPestanas(u.PagClientes, {u.EdtIdentificacion, u.EdtNombres, u.CmbClase});
    connect(u.PagClientes, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaClientes::PestanaCambiada);
    for (QLineEdit* e : {u.EdtCupoCredito, u.EdtToleranciaMora, u.EdtCelular, u.EdtZipCode})
        SoloDigitos(e);
    // The credit limit (NUMERIC(15,2)) pasted below 0 or past its column;
    // empty it stays empty.
    TReglaNumerica cupo = ReglaImporte(2);
    cupo.vacioNulo = true;
    ValidarNumerico(u.EdtCupoCredito, cupo);
    // Rates: a decimal point and the decimals their columns keep.
    for (const auto& [editor, patron] : {std::pair{u.EdtSugeridoIntmora, "[0-9]*\\.?[0-9]{0,6}"},
                                         std::pair{u.EdtIntcorriente, "[0-9]*\\.?[0-9]{0,2}"}})
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(patron)), editor));
    // The identification's keys follow the class; the lists open only once
    // focused (eventFilter).
    for (QWidget* w :
         std::initializer_list<QWidget*>{u.EdtIdentificacion, u.EdtVerificacion, u.EdtNumberIdentification})
        w->installEventFilter(this);
    // Covers every combo inside the content, whether or not it is named in this constructor, so
    // one added to the form gets the same opening rule.
    for (QComboBox* c : Contenido()->findChildren<QComboBox*>())
        c->installEventFilter(this);
    // activated is emitted for a choice made by the user and not when the value is set from the
    // row, so moving to another customer does not run the slot.
    connect(u.CmbClase, &QComboBox::activated, this, &TFrmPsDetalleCartillaClientes::ClaseCambiada);
    connect(u.EdtIdentificacion, &QLineEdit::editingFinished, this,
            &TFrmPsDetalleCartillaClientes::IdentificacionTerminada);
    connect(u.CmbCityCode, &QComboBox::activated, this, &TFrmPsDetalleCartillaClientes::CiudadContactoElegida);
    connect(u.BtnAdquiriente, &QPushButton::clicked, this, &TFrmPsDetalleCartillaClientes::BtnAdquirienteClick);
    connect(u.BtnResponsabilidad, &QToolButton::clicked, this, &TFrmPsDetalleCartillaClientes::BtnResponsabilidadClick);
    // The docked read-only detail follows the list's cursor.
    connect(&Lista().Modelo(), &datos::TModeloDataSet::filaActualCambiada, this, [this] {
        // While a customer is being created or modified, MostrarFila would overwrite
        // responsibility codes that have been chosen but are not yet in the row.
        if (Tag() == kModoDetalle && Lista().Grilla()->isEnabled())
            MostrarFila();
    });
}

TFrmPsDetalleCartillaClientes::~TFrmPsDetalleCartillaClientes() = default;

// Reads the row and not the combo. Without a class it returns a null QChar, which callers have to
// allow for.
QChar TFrmPsDetalleCartillaClientes::Clase() {
    const QString clase = Tabla().FieldByName(QStringLiteral("CLASE")).AsString().trimmed();
    return clase.isEmpty() ? QChar() : clase.at(0);
}

// Depends on conMovimiento_, so AplicarModo must have run for the current row: a locked
// identification cannot take the focus.
QWidget* TFrmPsDetalleCartillaClientes::PrimerCampo() {
    return conMovimiento_ ? static_cast<QWidget*>(ui_->EdtNombres) : ui_->EdtIdentificacion;
}

// Also run by IdentificacionTerminada after it moves to another customer, so everything here must
// be derivable from the current row and the mode.
void TFrmPsDetalleCartillaClientes::AplicarModo() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    // The seller and activity lists and the provider's state, read afresh.
    ListaConsulta(u.CmbVendedor, t, QStringLiteral("VENDEDOR"),
                  QStringLiteral("SELECT CODIGO, USUARIO FROM USUARIO WHERE CARGO = 'Vendedor'"));
    ListaConsulta(u.CmbActividadEconomica, t, QStringLiteral("ECONOMIC_ACTIVITY"),
                  QStringLiteral("SELECT CODIGO_ACT_ECONOMICA, CODIGO_ACT_ECONOMICA || '  ' || NOMBRE_ACT_ECONOMICA "
                                 "FROM RETE_CREE ORDER BY CODIGO_ACT_ECONOMICA"));
    estadoProveedor_ = EstadoProveedorFE(t);
    // Cleared first because only the modify branch computes it; otherwise a lock found for one
    // customer would carry over to the next one created.
    conMovimiento_ = false;
    if (Tag() == kModoCrear) {
        u.BtnAdquiriente->setVisible(false);
        u.EdtResponsabilidad->clear();
        u.PagClientes->setCurrentIndex(kTabBasicos);
    } else {
        // This editor is not among the bound ones, so it is loaded by hand here and in
        // MostrarFila, and stored by ValidarAceptar.
        u.EdtResponsabilidad->setText(t.FieldByName(QStringLiteral("CODE_RESPONSIBILITY")).AsString().trimmed());
        // The button can also be visible in the read-only detail; there BtnAdquirienteClick runs
        // the query but writes nothing.
        u.BtnAdquiriente->setVisible(ClaseConsultaDian(Clase()));
        if (Tag() == kModoModificar)
            conMovimiento_ = ClienteConMovimiento(t, t.FieldByName(QStringLiteral("IDENTIFICACION")).Value());
    }
    // A customer with movements keeps the identification those movements were found by.
    // QuitarNoDigitos also leaves a disabled editor alone.
    u.EdtIdentificacion->setEnabled(!conMovimiento_);
    MostrarFoto();
}

// Refreshes just the two parts of the detail that are not bound to a field.
void TFrmPsDetalleCartillaClientes::MostrarFila() {
    ui_->EdtResponsabilidad->setText(Tabla().FieldByName(QStringLiteral("CODE_RESPONSIBILITY")).AsString().trimmed());
    MostrarFoto();
}

void TFrmPsDetalleCartillaClientes::MostrarFoto() {
    // Cleared before the checks, so a customer without a usable photo shows an empty picture and
    // not the previous customer's.
    ui_->ImgCliente->clear();
    const QString id = Tabla().FieldByName(QStringLiteral("IDENTIFICACION")).AsString().trimmed();
    // The photo is named after the identification: never a path of its own.
    if (id.isEmpty() || !IdentificacionParaArchivo(id))
        return;
    const QString archivo = plataforma::Ruta({LeerRutasPos().Archivos, NombreFotoCliente(id)});
    QPixmap foto;
    // A missing file or one that is not a readable image leaves the picture empty without a
    // message.
    if (QFile::exists(archivo) && foto.load(archivo))
        ui_->ImgCliente->setPixmap(foto);
}

// Normalises an identification that the key filter could not judge: text that was pasted, or typed
// under another class. It does nothing when the editor is locked or empty, when there is no class
// yet or when the class admits letters.
void TFrmPsDetalleCartillaClientes::QuitarNoDigitos() {
    QLineEdit* e = ui_->EdtIdentificacion;
    const QChar clase = Clase();
    if (!e->isEnabled() || clase.isNull() || ClaseAlfanumerica(clase) || e->text().isEmpty())
        return;
    const QString limpia = NormalizarIdentificacion(e->text(), clase);
    // Returning here when nothing changes avoids putting an untouched row into edit state.
    if (limpia == e->text())
        return;
    TTablaBD& t = Tabla();
    // A field can be written only in edit or insert state. A row already in one of them is left as
    // it is, which keeps its other changes.
    if (t.State() == datos::dsBrowse)
        t.Edit();
    t.FieldByName(QStringLiteral("IDENTIFICACION")).SetAsString(limpia);
    Enlace().Mostrar();
}

// Both steps take the class from the row, so the chosen value must have reached the field before
// this slot runs.
void TFrmPsDetalleCartillaClientes::ClaseCambiada() {
    QuitarNoDigitos();
    if (Tag() == kModoCrear || Tag() == kModoModificar)
        ui_->BtnAdquiriente->setVisible(ClaseConsultaDian(Clase()));
}

// When creating, a stored identification leads to its customer. When modifying, a changed one that
// belongs to another customer leaves the current row and opens that customer instead; one that
// nobody has simply stays as the new value.
void TFrmPsDetalleCartillaClientes::IdentificacionTerminada() {
    TTablaBD& t = Tabla();
    const QString id = ui_->EdtIdentificacion->text().trimmed();
    if (id.isEmpty())
        return;
    try {
        if (Tag() == kModoCrear) {
            IrAClaveExistente(QStringLiteral("IDENTIFICACION"), id);
            return;
        }
        datos::TField& campo = t.FieldByName(QStringLiteral("IDENTIFICACION"));
        // In modify mode only a changed identification looks for its owner.
        if (Tag() != kModoModificar || t.State() != datos::dsEdit || campo.OldValue().toString().trimmed() == id)
            return;
        // The database is asked and not the loaded rows, so an owner that the table has not read
        // is found too. A null answer means the identification is free.
        if (fb::Valor(t.Transaccion(),
                      QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE IDENTIFICACION =:IDENTIFICACION"),
                      {{QStringLiteral("IDENTIFICACION"), id}})
                .isNull())
            return;
        // The edit in progress is dropped first, with all its changes and not just the
        // identification. Changing customer 100 to 200 when 200 exists leaves 100 as stored and
        // goes on with 200.
        t.Cancel();
        if (!t.Locate(QStringLiteral("IDENTIFICACION"), {id})) {
            // The owner may be in the database but not among the rows read, so the table is read
            // again and searched a second time before giving up.
            t.Refrescar();
            if (!t.Locate(QStringLiteral("IDENTIFICACION"), {id}))
                return;
        }
        t.Edit();
        // The cursor is on another customer now, so the lock, the codes, the button and the photo
        // are worked out again before the bound editors are shown.
        AplicarModo();
        Enlace().Mostrar();
        ComprobarRequeridos();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// The contact's city is stored as a code plus the names that go with it, so choosing a code also
// rewrites the city, the department code and the department. The customer's own city combo stores
// only its code and needs no such step.
void TFrmPsDetalleCartillaClientes::CiudadContactoElegida() {
    TTablaBD& t = Tabla();
    if (t.State() != datos::dsInsert && t.State() != datos::dsEdit)
        return;
    try {
        const TCiudadDane c = CiudadPorCodigoDane(t, ui_->CmbCityCode->Valor());
        // An unknown code leaves the names already in the row untouched.
        if (!c.Encontrada)
            return;
        t.FieldByName(QStringLiteral("CITY")).SetAsString(c.Nombre);
        t.FieldByName(QStringLiteral("STATE_CODE")).SetAsString(c.CodigoDepartamento);
        t.FieldByName(QStringLiteral("STATE")).SetAsString(c.Departamento);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsDetalleCartillaClientes::PestanaCambiada(int indice) {
    // The index is compared with the current page because the tab guard may have sent the user
    // back before this slot runs; focusing a field of the refused page would be wrong then.
    if ((Tag() != kModoCrear && Tag() != kModoModificar) || ui_->PagClientes->currentIndex() != indice)
        return;
    QWidget* destino = indice == kTabAdicionales   ? static_cast<QWidget*>(ui_->EdtFechaNacimiento)
                       : indice == kTabCondiciones ? ui_->EdtCupoCredito
                                                   : nullptr;
    // The focus is set from the event loop, after the tab change has finished, so the tab widget's
    // own focus handling does not override it. With destino as the context, the call is dropped if
    // the editor is destroyed first.
    if (destino)
        QTimer::singleShot(0, destino, [destino] { destino->setFocus(); });
}

void TFrmPsDetalleCartillaClientes::BtnAdquirienteClick() {
    const QChar clase = Clase();
    // estadoProveedor_ is the value read in AplicarModo, so a change in the provider's state is
    // noticed on the next showing and not on the click.
    if (estadoProveedor_ != 1 || !ClaseConsultaDian(clase))
        return;
    TTablaBD& t = Tabla();
    TRestAdquiriente r;
    {
        // The inner block restores the cursor as soon as the query ends, even by an exception, so
        // the dialogs below do not appear under the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        ConsultarAdquiriente(Lista().Datos().Base(), LeerRutasPos().Programa, QString(clase), r,
                             t.FieldByName(QStringLiteral("IDENTIFICACION")).AsString().trimmed());
    }
    // An answer without a name counts as not found; the row is left unchanged and the user goes on
    // typing the name by hand.
    if (r.Nombre.trimmed().isEmpty()) {
        MensajeDlg(kAdquirienteNoEncontrado, kTituloBackroom, mtCustom, mbOK);
        ui_->EdtNombres->setFocus();
        return;
    }
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    // Nothing is written until the user accepts. The other fields of the row keep what was already
    // entered.
    if (MensajeDlg(PreguntaGuardarAdquiriente(r), {}, mtConfirmation, mbOK | mbCancel) == mrOk) {
        const TNombreAdquiriente n = DividirNombreCliente(r.Nombre);
        if (t.State() == datos::dsBrowse)
            t.Edit();
        // The name is stored twice: split into first names and surnames, and whole as the business
        // name. The address received goes to the contact's mail, so the customer's own EMAIL is
        // not replaced.
        t.FieldByName(QStringLiteral("NOMBRES")).SetAsString(n.Nombres);
        t.FieldByName(QStringLiteral("APELLIDOS")).SetAsString(n.Apellidos);
        t.FieldByName(QStringLiteral("BUSINESS_NAME")).SetAsString(r.Nombre);
        t.FieldByName(QStringLiteral("CORREO_CONTACTO")).SetAsString(r.Correo);
        Enlace().Mostrar();
        ComprobarRequeridos();
    }
    ui_->EdtNombres->setFocus();
}

// Accepting replaces the whole text of the editor with the codes selected. The row is not touched
// until ValidarAceptar copies them, and closing the selector any other way keeps the earlier text.
void TFrmPsDetalleCartillaClientes::BtnResponsabilidadClick() {
    TFrmPsCodeResponsibility selector(this);
    if (selector.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui_->EdtResponsabilidad->setText(selector.CodigosSeleccionados());
    QApplication::restoreOverrideCursor();
}

// The identification is normalised first, so the checks and the stored row see the final value.
// Returning false keeps the detail open with the message already shown.
bool TFrmPsDetalleCartillaClientes::ValidarAceptar() {
    QuitarNoDigitos();
    TTablaBD& t = Tabla();
    // Only class N demands a check digit; for the other classes an empty one is accepted.
    if (Clase() == u'N' && t.FieldByName(QStringLiteral("VERIFICACION")).AsString().trimmed().isEmpty()) {
        MensajeDlg(kFaltaDigitoVerificacion, {}, mtWarning, mbOK);
        return false;
    }
    // The DIAN's answer and the till's photo are files named after it.
    if (!IdentificacionParaArchivo(t.FieldByName(QStringLiteral("IDENTIFICACION")).AsString())) {
        MensajeDlg(kMensajeIdentificacionNoValida, {}, mtWarning, mbOK);
        return false;
    }
    // If only the unbound responsibility codes changed, the row may still be in browse state and
    // has to be opened before the field is written.
    if (t.State() == datos::dsBrowse)
        t.Edit();
    t.FieldByName(QStringLiteral("CODE_RESPONSIBILITY")).SetAsString(ui_->EdtResponsabilidad->text().trimmed());
    return true;
}

bool TFrmPsDetalleCartillaClientes::eventFilter(QObject* objeto, QEvent* evento) {
    auto& u = *ui_;
    if (evento->type() == QEvent::KeyPress &&
        (objeto == u.EdtIdentificacion || objeto == u.EdtVerificacion || objeto == u.EdtNumberIdentification)) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        // The class is read at each key, so a change of class applies from the next character.
        // Returning true discards the key before the editor sees it; a key that yields more than
        // one character is discarded as well.
        if (!TeclaDeControl(tecla) && !(texto.size() == 1 && CaracterIdentificacionPermitido(Clase(), texto[0])))
            return true;
    }
    // A drop-down list opens only while its editor keeps the focus: the click
    // gave it the focus, and the entry chain may already be sending it on.
    if (evento->type() == QEvent::MouseButtonPress && Tag() != kModoDetalle) {
        if (auto* combo = qobject_cast<QComboBox*>(objeto);
            combo && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
            // The opening is queued so that pending focus changes happen first. If the entry rules
            // have moved the focus to an earlier required field by then, the list stays closed.
            QTimer::singleShot(0, combo, [combo] {
                if (combo->hasFocus())
                    combo->showPopup();
            });
            // The press is consumed, otherwise the combo would open its list at once by itself.
            // Other mouse buttons, and clicks in the read-only detail, go on to the base filter.
            return true;
        }
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
