/*
 * Finds the customer of the sale by identification or name in the station database and, when there
 * is none, lets the user create one. PasoBusqueda drives the search and may run while the dialog
 * is hidden; it closes with CdsClientes loaded, resets the invoice mode, or switches to the data
 * panel. That panel edits the single row of CdsClientes through enlace_, whose Mostrar must follow
 * when code writes a bound field directly. BtnAceptarClick completes the new row. Funcion21 and
 * VolverACaptura in Enlace hand control back to the capture screen once done() has run.
 */
#include "till/lists/FrmPsEstLstClientes.h"

#include "common/AdquirienteDian.h"
#include "common/EnlaceEditores.h"
#include "common/FncQuorvi.h"
#include "common/FrmPsCodeResponsibility.h"
#include "common/ModeloDataSet.h"
#include "platform/ParTransaccion.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstCapturarFoto.h"
#include "till/lists/LstClientes.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstLstClientes.h"
#include "ui_FrmPsEstLstClientesNombres.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPixmap>
#include <QScopeGuard>

using namespace datos;

TFrmPsEstLstClientes* FrmPsEstLstClientes = nullptr;

namespace {

const QString kRetencion = QStringLiteral("S");
const QString kDobleSalto = QStringLiteral("\n\n");

// A fixed list that shows the text of the code its field stores ("Cédula de
// ciudadanía" for "C").
void Lista(TcxMaDBComboBox* combo, TDataSet* ds, const QString& campo, const QStringList& valores,
           const QStringList& textos) {
    // valores and textos run in parallel: position i of one belongs to position i of the other, so
    // for SEXO the stored F, at position 1, shows as Femenino.
    combo->Properties().SetItems(valores);
    combo->Properties().SetItemsLista(textos);
    combo->SetMostrarTextoLista(true);
    combo->SetDataBinding(ds, campo);
}

// The rows of a statement of the station file as the values and texts of a list.
void ListaConsulta(TcxMaDBComboBox* combo, const QString& sql) {
    // The statement must give the stored code in its first column and the text to show in its
    // second. No rows leave the list empty.
    QStringList valores, textos;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, sql);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        valores << q.FieldAt(0).AsString();
        textos << q.FieldAt(1).AsString();
    }
    combo->Properties().SetItems(valores);
    combo->Properties().SetItemsLista(textos);
}

}  // namespace

TFrmPsEstLstClientes::TFrmPsEstLstClientes(TCapturaVenta& captura, QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsEstLstClientes>()),
      captura_(captura) {
    ui_->setupUi(this);
    DefinirCdsClientes(CdsClientes);
    CdsClientes.CreateDataSet();

    enlace_ = new TEnlaceEditores(&CdsClientes, this);
    // Each pair ties an edit to a field of CdsClientes; a new edit needs its line here and a field
    // of that name in the data set, or what is typed never reaches the row.
    const struct {
        QLineEdit* edit;
        const char* campo;
    } edits[] = {
        {ui_->EdtId, "ID"},
        {ui_->EdtVerificacion, "VERIFICACION"},
        {ui_->EdtNombres, "NOMBRES"},
        {ui_->EdtApellidos, "APELLIDOS"},
        {ui_->EdtDireccion, "DIRECCION"},
        {ui_->EdtTelefonos, "TELEFONOS"},
        {ui_->EdtCelular, "CELULAR"},
        {ui_->EdtEmail, "EMAIL"},
        {ui_->EdtDescuento, "VALOR_DESCUENTO"},
        {ui_->EdtCampoLibre1, "CAMPOLIBRE1"},
        {ui_->EdtCampoLibre2, "CAMPOLIBRE2"},
        {ui_->EdtNombreContacto, "NOMBRE_CONTACTO"},
        {ui_->EdtTelefonosContacto, "TELEFONOS_CONTACTO"},
        {ui_->EdtCorreoContacto, "CORREO_CONTACTO"},
        {ui_->EdtIdentificacionContacto, "NUMBER_IDENTIFICATION"},
        {ui_->EdtDigitoContacto, "CHECK_DIGIT"},
        {ui_->EdtBarrio, "DISTRICT"},
        {ui_->EdtLocalidad, "LOCALITY"},
        {ui_->EdtRazonSocial, "BUSINESS_NAME"},
        {ui_->EdtCodigoPostal, "ZIP_CODE"},
        {ui_->EdtResponsabilidad, "CODE_RESPONSIBILITY"},
    };
    for (const auto& e : edits)
        enlace_->Edicion(e.edit, QString::fromLatin1(e.campo));
    ui_->EdtResponsabilidad->setReadOnly(true);
    enlace_->Casilla(ui_->ChkReteIca, QStringLiteral("RETEICA"), kRetencion);
    enlace_->Casilla(ui_->ChkReteIva, QStringLiteral("RETEIVA"), kRetencion);
    enlace_->Casilla(ui_->ChkReteFuente, QStringLiteral("RETEFUENTE"), kRetencion);

    QStringList letras, clases;
    for (const TClaseDocumento& c : ClasesDocumento()) {
        letras << QString(c.Letra);
        clases << QString::fromUtf8(c.Texto);
    }
    Lista(ui_->CbxClase, &CdsClientes, QStringLiteral("CLASE"), letras, clases);
    Lista(ui_->CbxTipoIdentificacion, &CdsClientes, QStringLiteral("TYPE_IDENTIFICATION"), letras, clases);
    Lista(ui_->CbxSexo, &CdsClientes, QStringLiteral("SEXO"), {QStringLiteral("M"), QStringLiteral("F")},
          {QStringLiteral("Masculino"), QStringLiteral("Femenino")});
    Lista(ui_->CbxClaseDescuento, &CdsClientes, QStringLiteral("CLASE_DESCUENTO"),
          {QStringLiteral("P"), QStringLiteral("V")}, {QStringLiteral("Porcentaje"), QStringLiteral("Valor")});
    Lista(ui_->CbxNaturaleza, &CdsClientes, QStringLiteral("NATURALEZA"), {QStringLiteral("0"), QStringLiteral("1")},
          {QStringLiteral("Persona Natural y asimiladas"), QStringLiteral("Persona Jurídica y asimiladas")});
    Lista(ui_->CbxRegimen, &CdsClientes, QStringLiteral("REGIMEN"),
          {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("S"), QStringLiteral("O"), QStringLiteral("E"),
           QStringLiteral("P"), QStringLiteral("I")},
          {QStringLiteral("Gran Contribuyente"), QStringLiteral("Régimen Común"),
           QStringLiteral("Régimen Simplificado"), QStringLiteral("Entidad Oficial"), QStringLiteral("Especial"),
           QStringLiteral("Persona Natural"), QStringLiteral("Profesional Independiente")});
    const QStringList regimenes = {QStringLiteral("48"), QStringLiteral("49")};
    const QStringList textosRegimen = {QStringLiteral("Responsable de Impuesto sobre las ventas - IVA      (48)"),
                                       QStringLiteral("No responsable de IVA (49)")};
    Lista(ui_->CbxRegimenContacto, &CdsClientes, QStringLiteral("TAX_REGIME_CONTACT"), regimenes, textosRegimen);
    Lista(ui_->CbxRegimenCliente, &CdsClientes, QStringLiteral("TAX_REGIME"), regimenes, textosRegimen);
    // The cities show their name and department; the field keeps the DANE code.
    ui_->CbxCiudad->SetMostrarTextoLista(true);
    ui_->CbxCiudadContacto->SetMostrarTextoLista(true);
    ui_->CbxActividad->SetMostrarTextoLista(true);
    ui_->CbxCiudad->SetDataBinding(&CdsClientes, QStringLiteral("CIUDAD"));
    ui_->CbxCiudadContacto->SetDataBinding(&CdsClientes, QStringLiteral("CITY_CODE"));
    ui_->CbxActividad->SetDataBinding(&CdsClientes, QStringLiteral("ECONOMIC_ACTIVITY"));

    ui_->EdtBuscarIdentidad->installEventFilter(this);
    ui_->EdtId->installEventFilter(this);
    // The filter on the inputs of the panel lets eventFilter turn Enter into a move to the next
    // field.
    for (QWidget* w : ui_->PnlCliente->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w))
            w->installEventFilter(this);
    // toggled fires both when the button is set and when it is cleared, so this one connection
    // also covers the change to RbNombre.
    connect(ui_->RbCedula, &QRadioButton::toggled, this, &TFrmPsEstLstClientes::RgpBuscarClick);
    connect(ui_->CbxClase, &QComboBox::currentIndexChanged, this, &TFrmPsEstLstClientes::ClaseCambiada);
    connect(ui_->EdtId, &QLineEdit::textChanged, this, &TFrmPsEstLstClientes::ActualizarBotones);
    connect(ui_->EdtNombres, &QLineEdit::textChanged, this, &TFrmPsEstLstClientes::ActualizarBotones);
    connect(ui_->EdtFechaNacimiento, &QDateEdit::dateChanged, this, [this](const QDate& fecha) {
        if (CdsClientes.State() == dsInsert || CdsClientes.State() == dsEdit) {
            TField& f = CdsClientes.FieldByName(QStringLiteral("FECHA_NACIMIENTO"));
            // The minimum date stands for no birth date, as a date editor cannot be empty: it
            // clears the field, while 15 May 1990 is stored as that day at 00:00. The blank
            // special text set below makes the minimum look empty.
            if (fecha == ui_->EdtFechaNacimiento->minimumDate())
                f.Clear();
            else
                f.SetValue(QDateTime(fecha, QTime(0, 0)));
        }
    });
    ui_->EdtFechaNacimiento->setSpecialValueText(QStringLiteral(" "));
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstLstClientes::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstLstClientes::BtnCancelarClick);
    connect(ui_->BtnAdquiriente, &QPushButton::clicked, this, &TFrmPsEstLstClientes::BtnAdquirienteClick);
    connect(ui_->BtnCapturar, &QPushButton::clicked, this, &TFrmPsEstLstClientes::BtnCapturarClick);
    connect(ui_->BtnResponsabilidad, &QToolButton::clicked, this, &TFrmPsEstLstClientes::BotonResponsabilidadesClick);

    // FormCreate.
    AlturaCreacion = qint16(ui_->PnlCliente->sizeHint().height() + ui_->PnlBotones->sizeHint().height());
    SoloVerificar = false;
    NombreEntidad = QStringLiteral("Cliente");
    MostrarEntidad(NombreEntidad);
}

TFrmPsEstLstClientes::~TFrmPsEstLstClientes() {
    // The global may point to another instance by now, so only the one it points to clears it.
    if (FrmPsEstLstClientes == this)
        FrmPsEstLstClientes = nullptr;
}

QChar TFrmPsEstLstClientes::Clase() const {
    const QString v = ui_->CbxClase->Valor();
    return v.isEmpty() ? QChar() : v.at(0);
}

void TFrmPsEstLstClientes::MostrarEntidad(const QString& entidad) {
    setWindowTitle(entidad);
    ui_->LblIdentidad->setText(entidad);
}

// ---- Show and close -------------------------------------------------------------------

void TFrmPsEstLstClientes::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Runs on each showing and starts a blank customer: whatever row CdsClientes held is dropped, so
// results must be read before the dialog is shown again.
void TFrmPsEstLstClientes::FormShow() {
    ListaConsulta(ui_->CbxCiudad,
                  QStringLiteral("SELECT CIU_CODIGO_DANE, CIU_NOMBRE || ' - ' || CIU_NOMBRE_DEPARTAMENTO "
                                 "FROM CIUDAD ORDER BY CIU_NOMBRE"));
    ui_->CbxCiudadContacto->Properties().SetItems(ui_->CbxCiudad->Properties().Items());
    ui_->CbxCiudadContacto->Properties().SetItemsLista(ui_->CbxCiudad->Properties().ItemsLista());
    ListaConsulta(ui_->CbxActividad, QStringLiteral("SELECT CODIGO_ACT_ECONOMICA, NOMBRE_ACT_ECONOMICA FROM RETE_CREE "
                                                    "ORDER BY CODIGO_ACT_ECONOMICA"));
    ui_->PgcCliente->setCurrentWidget(ui_->TabDatosBasicos);
    CdsClientes.EmptyDataSet();
    // Append leaves the row in insert state, which the photo dialog, the birth date handler and
    // NormalizarIdentificacion depend on to write into it.
    CdsClientes.Append();
    ClienteSeleccionado = false;
    ClienteCreado = false;
    ui_->EdtBuscarIdentidad->clear();
    ui_->EdtBuscarIdentidad->setEnabled(true);
    // This has to be decided before RbCedula is checked further down: after a search by name the
    // capture's text must not become the ID.
    if (ui_->RbCedula->isChecked() && Enlace.TextoCliente)
        CdsClientes.FieldByName(QStringLiteral("ID")).SetAsString(Enlace.TextoCliente());
    CdsClientes.FieldByName(QStringLiteral("TIPO_CLIENTE")).SetAsString(QStringLiteral("F"));
    ui_->EdtFechaNacimiento->setDate(ui_->EdtFechaNacimiento->minimumDate());
    enlace_->Mostrar();
    ui_->ImgFoto->clear();
    ui_->EdtId->setFocus(Qt::OtherFocusReason);
    ui_->RbCedula->setChecked(true);
    ui_->EdtBuscarIdentidad->setMaxLength(20);
    MostrarEntidad(NombreEntidad);
    // Without a row the state stays 0, and BtnAdquirienteClick does nothing unless it is 1.
    EstadoProveedor = 0;
    {
        TParTransaccion estacion(DMPrincipal->IBTranEstacion);
        fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                    QStringLiteral("SELECT FPA_ESTADO FROM FEL_PARAMETROS WHERE FPA_COD_PROVEEDOR = 1"));
        q.ExecQuery();
        if (!q.Eof())
            EstadoProveedor = qint16(q.FieldAt(0).AsInteger());
    }
    ui_->BtnAdquiriente->setVisible(false);
    ActualizarBotones();
}

void TFrmPsEstLstClientes::FormClose() {
    // The party name lasts for one showing; a search for another party needs NombreEntidad set
    // again each time.
    NombreEntidad = QStringLiteral("Cliente");
    MostrarEntidad(NombreEntidad);
}

void TFrmPsEstLstClientes::done(int resultado) {
    // PasoBusqueda can end with done() without the dialog having been shown; the name is then left
    // as it is.
    if (isVisible())
        FormClose();
    QDialog::done(resultado);
}

// Esc on the data panel is "Cancelar".
void TFrmPsEstLstClientes::reject() { BtnCancelarClick(); }

// Alt+F4 and the window manager cannot close it: only its own ways do.
void TFrmPsEstLstClientes::closeEvent(QCloseEvent* evento) {
    // cerrando_ is true just while a method of this class calls done(); a close request from
    // elsewhere finds it false and is dropped.
    if (!cerrando_)
        evento->ignore();
}

// ---- The search step ------------------------------------------------------------------

void TFrmPsEstLstClientes::PrepararBusqueda(const QString& texto, int modo) {
    (modo == 1 ? ui_->RbNombre : ui_->RbCedula)->setChecked(true);
    // The limit must come before the text, since a line edit cuts what it is given: with the 20
    // left by FormShow, a name of 25 characters would lose its last 5. It is set here too because
    // setChecked on an already checked button emits nothing.
    ui_->EdtBuscarIdentidad->setMaxLength(modo == 1 ? 28 : 20);
    ui_->EdtBuscarIdentidad->setText(texto);
}

void TFrmPsEstLstClientes::RgpBuscarClick() {
    ui_->EdtBuscarIdentidad->setMaxLength(ui_->RbCedula->isChecked() ? 20 : 28);
}

void TFrmPsEstLstClientes::EdtBuscarIdentidadKeyDown(int tecla) {
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        PasoBusqueda();
    else if (tecla == Qt::Key_Escape)
        CancelarBusqueda();
}

// Resolves the typed text to an identification and acts on it in this order: ask for text if there
// is none, pick from the names, accept an existing customer, then report, refuse or offer the
// creation. Each search sits in its own block so that the transaction guard is gone before a
// message or list waits for the user.
void TFrmPsEstLstClientes::PasoBusqueda() {
    const QString texto = ui_->EdtBuscarIdentidad->text();
    if (texto.isEmpty()) {
        MensajeDlg(QStringLiteral("Debe digitar la identidad del ") + NombreEntidad + u'.', {}, mtError, mbOK);
        ui_->EdtBuscarIdentidad->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString valor = texto;
    if (ui_->RbNombre->isChecked()) {
        TClientDataSet nombres;
        int filas = 0;
        {
            TParTransaccion estacion(DMPrincipal->IBTranEstacion);
            filas = BuscarClientesPorNombre(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, texto, nombres);
        }
        if (filas == 0) {
            MensajeDlg(QStringLiteral("No existe ninguna coincidencia con el nombre: ") + texto +
                           QStringLiteral(" en la base de datos"),
                       {}, mtInformation, mbOK);
            RestablecerModoFactura();
            return;
        }
        // nombres is declared before lista and so outlives the dialog that keeps a reference to
        // it.
        TFrmPsEstLstClientesNombres lista(nombres, this);
        const bool aceptada = lista.exec() == QDialog::Accepted;
        // Called whether the list was accepted or not, because both outcomes depend on it:
        // accepted sets the operation type of the sale, cancelled resets the invoice mode and
        // stops.
        const bool electronico = Enlace.ConfigurarDocumentoElectronico && Enlace.ConfigurarDocumentoElectronico();
        if (aceptada) {
            if (electronico) {
                TDataSet& m = captura_.CdsMaestro;
                m.Edit();
                m.FieldByName(QStringLiteral("OPERATION_TYPE")).SetAsString(QStringLiteral("10"));
                m.Post();
            }
            valor = lista.Identificacion();
        } else if (electronico) {
            RestablecerModoFactura();
            return;
        }
    }
    bool existe = false;
    {
        TParTransaccion estacion(DMPrincipal->IBTranEstacion);
        // The member of the same name hides the free function, so without :: this call would not
        // compile.
        existe = ::ExisteCliente(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, valor);
    }
    if (existe) {
        CargarCliente(valor);
        ClienteSeleccionado = true;
        ui_->EdtBuscarIdentidad->clear();
        cerrando_ = true;
        done(QDialog::Accepted);
        cerrando_ = false;
        // Funcion21 runs only once the dialog is closed and cerrando_ is down again. With
        // SoloVerificar the caller wanted just the check, so the hook is skipped.
        if (!SoloVerificar && Enlace.Funcion21)
            Enlace.Funcion21();
        return;
    }
    const QString entidad = NombreEntidad;
    if (SoloVerificar) {
        MensajeDlg(QStringLiteral("No existe ningun ") + entidad +
                       QStringLiteral(" con este número de identificación.") + kDobleSalto +
                       QStringLiteral("Por favor digitelo nuevamente."),
                   {}, mtInformation, mbOK);
        // Tells a search that found nothing apart from one the user cancelled, as both close with
        // Rejected.
        NoEncontrado = true;
        cerrando_ = true;
        done(QDialog::Rejected);
        cerrando_ = false;
        RestablecerModoFactura();
        return;
    }
    if (!PuedeCrear) {
        MensajeDlg(QStringLiteral("El ") + entidad + QStringLiteral(" no existe en la base de datos.") + kDobleSalto +
                       QStringLiteral("No tiene permiso para crear nuevos ") + entidad +
                       QStringLiteral("s. Por favor contacte al administrador"),
                   {}, mtInformation, mbOK);
        RestablecerModoFactura();
        return;
    }
    if (MensajeDlg(QStringLiteral("El ") + entidad + QStringLiteral(" no existe en la base de datos.") + kDobleSalto +
                       QStringLiteral("¿Desea crear el ") + entidad + u'?',
                   {}, mtWarning, mbOK | mbCancel) != mrOk) {
        RestablecerModoFactura();
        return;
    }
    // The same dialog turns into the creation form. If Enter in the visible box led here, the
    // dialog is already open and only the panels change; if the search ran with the dialog hidden,
    // exec() shows it now and FormShow starts the blank row.
    ui_->PnlCliente->show();
    ui_->PnlIdentidad->hide();
    resize(width(), AlturaCreacion);
    if (!isVisible())
        exec();
}

void TFrmPsEstLstClientes::CancelarBusqueda() {
    captura_.EnCotizacion = false;
    captura_.EnSeparacion = false;
    if (DatosVenta.ClienteObligatorio && Enlace.ModoFacturaPos)
        Enlace.ModoFacturaPos();
    RestablecerModoFactura();
    cerrando_ = true;
    done(QDialog::Rejected);
    cerrando_ = false;
}

void TFrmPsEstLstClientes::RestablecerModoFactura() {
    // A hook left unset is skipped, here as at the other uses of Enlace.
    const auto& modo = ReiniciaComoFacturaVenta(DatosCaja) ? Enlace.ModoFacturaVenta : Enlace.ModoFacturaPos;
    if (modo)
        modo();
}

void TFrmPsEstLstClientes::CargarCliente(const QString& identificacion) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    ::CargarCliente(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, identificacion, CdsClientes);
}

bool TFrmPsEstLstClientes::ExisteCliente(const QString& identificacion) {
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    return ::ExisteCliente(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, identificacion);
}

// ---- The data panel --------------------------------------------------------------------

bool TFrmPsEstLstClientes::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        // A key counts as a character when it gives one printable sign. Enter gives code 13, below
        // the space at 32, and falls out by itself; Delete gives 127, above it, and needs its own
        // test.
        const bool caracter = texto.size() == 1 && texto.at(0) >= u' ' && tecla->key() != Qt::Key_Delete;
        if (objeto == ui_->EdtBuscarIdentidad) {
            // Taken here and not passed on: QDialog would otherwise treat Enter as its default
            // button and Escape as reject().
            if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || tecla->key() == Qt::Key_Escape) {
                EdtBuscarIdentidadKeyDown(tecla->key());
                return true;
            }
            // In mode "Cédula" only digits reach the box.
            return caracter && ui_->RbCedula->isChecked() && !(texto.at(0) >= u'0' && texto.at(0) <= u'9');
        }
        // What may be typed depends on the class chosen at that moment; text typed under another
        // class is adjusted later by NormalizarIdentificacion.
        if (objeto == ui_->EdtId && caracter && !CaracterIdentificacionPermitido(Clase(), texto.at(0)))
            return true;
        // The two buttons are left out so that Enter reaches them and can press them instead of
        // moving the focus on.
        if (EsTeclaEnter(tecla) && objeto != ui_->BtnAceptar && objeto != ui_->BtnCancelar) {
            EnfocarSiguiente(static_cast<QWidget*>(objeto));
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut && objeto == ui_->EdtId && SalidaPorUsuario(evento)) {
        // Queued, so the check runs after the focus change is over: it can open a message box or
        // close the dialog, which should not happen inside the event. A click on Cancelar may have
        // hidden the dialog by then, hence the isVisible() test in SalidaIdentificacion.
        QMetaObject::invokeMethod(this, &TFrmPsEstLstClientes::SalidaIdentificacion, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstLstClientes::SalidaIdentificacion() {
    const QString id = ui_->EdtId->text();
    if (id.isEmpty() || !isVisible() || !ExisteCliente(id))
        return;
    // Always "cliente", whatever the party.
    if (MensajeDlg(QStringLiteral("El cliente ya esta creado en la base de datos.") + kDobleSalto +
                       QStringLiteral("¿Desea crear otro cliente?"),
                   {}, mtWarning, mbOK | mbCancel) == mrOk) {
        CdsClientes.FieldByName(QStringLiteral("ID")).Clear();
        enlace_->Mostrar();
        ui_->EdtId->setFocus(Qt::OtherFocusReason);
    } else {
        cerrando_ = true;
        done(QDialog::Rejected);
        cerrando_ = false;
    }
}

void TFrmPsEstLstClientes::ClaseCambiada() {
    NormalizarIdentificacion();
    ActualizarBotones();
}

void TFrmPsEstLstClientes::NormalizarIdentificacion() {
    const QChar clase = Clase();
    if (!ui_->EdtId->isEnabled() || clase.isNull())
        return;
    TField& id = CdsClientes.FieldByName(QStringLiteral("ID"));
    // Writing to the field needs insert or edit state, and an empty ID has nothing to adjust; the
    // button below is updated in either case.
    if (!id.AsString().isEmpty() && (CdsClientes.State() == dsInsert || CdsClientes.State() == dsEdit)) {
        id.SetAsString(::NormalizarIdentificacion(id.AsString(), clase));
        enlace_->Mostrar();
    }
    ui_->BtnAdquiriente->setVisible(ClaseConsultaDian(clase));
}

void TFrmPsEstLstClientes::ActualizarBotones() {
    // The photo needs the same three values as the acceptance; its file is named after the
    // identification.
    const bool completo = !ui_->EdtId->text().isEmpty() && !ui_->EdtNombres->text().isEmpty() && !Clase().isNull();
    ui_->BtnAceptar->setEnabled(completo);
    ui_->BtnCapturar->setEnabled(completo);
}

void TFrmPsEstLstClientes::BtnAceptarClick() {
    // Class changes already normalize, but the identification can be typed after the class was
    // chosen, so it is done once more before the row is completed.
    NormalizarIdentificacion();
    TResultadoCreacion r = TResultadoCreacion::Creado;
    {
        TParTransaccion estacion(DMPrincipal->IBTranEstacion);
        r = CompletarCliente(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, CdsClientes);
    }
    if (r != TResultadoCreacion::Creado) {
        MensajeDlg(
            r == TResultadoCreacion::FaltaVerificacion ? kMensajeFaltaVerificacion : kMensajeIdentificacionNoValida, {},
            mtWarning, mbOK);
        return;
    }
    ClienteSeleccionado = true;
    // ClienteCreado marks a customer made here; for one that was found, PasoBusqueda sets only
    // ClienteSeleccionado.
    ClienteCreado = true;
    ui_->ImgFoto->clear();
    cerrando_ = true;
    done(QDialog::Accepted);
    cerrando_ = false;
    // No test of SoloVerificar as in PasoBusqueda: with it set, the search returns before the
    // creation is offered.
    if (Enlace.Funcion21)
        Enlace.Funcion21();
}

void TFrmPsEstLstClientes::BtnCancelarClick() {
    cerrando_ = true;
    done(QDialog::Rejected);
    cerrando_ = false;
    if (Enlace.VolverACaptura)
        Enlace.VolverACaptura();
}

void TFrmPsEstLstClientes::BtnAdquirienteClick() {
    const QChar clase = Clase();
    // The button is shown by class alone; the provider state read in FormShow is tested here, and
    // with any value other than 1 the click has no effect.
    if (EstadoProveedor != 1 || !ClaseConsultaDian(clase))
        return;
    TRestAdquiriente r;
    {
        // The scope ends before any message appears, so the normal cursor is back when the user
        // has to answer, and the guard restores it also if the query raises.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        ConsultarAdquiriente(DMPrincipal->IBDtbEstacion, CarpetaRelay.isEmpty() ? RegRutas.Programa : CarpetaRelay,
                             QString(clase), r, CdsClientes.FieldByName(QStringLiteral("ID")).AsString());
    }
    // A name of blanks alone also counts as not found; nothing has been written to the row at this
    // point.
    if (r.Nombre.trimmed().isEmpty()) {
        MensajeDlg(QStringLiteral("El adquiriente no fue encontrado"), kTituloCaja, mtCustom, mbOK);
        ui_->EdtNombres->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString pregunta = QString(12, u' ') +
                             QStringLiteral("¿Desea guardar la información recuperada de la DIAN?") +
                             QStringLiteral("\r\nNOMBRE O RAZÓN SOCIAL: ") + r.Nombre +
                             QStringLiteral("\r\n   CORREO ELECTRÓNICO: ") + r.Correo;
    if (MensajeDlg(pregunta, {}, mtConfirmation, mbOK | mbCancel) == mrOk) {
        // NOMBRES and APELLIDOS get the divided name while BUSINESS_NAME keeps it whole. The ID
        // stays as typed.
        const TNombreAdquiriente n = DividirNombreAdquiriente(r.Nombre);
        CdsClientes.FieldByName(QStringLiteral("NOMBRES")).SetAsString(n.Nombres);
        CdsClientes.FieldByName(QStringLiteral("APELLIDOS")).SetAsString(n.Apellidos);
        CdsClientes.FieldByName(QStringLiteral("BUSINESS_NAME")).SetAsString(r.Nombre);
        CdsClientes.FieldByName(QStringLiteral("CORREO_CONTACTO")).SetAsString(r.Correo);
        enlace_->Mostrar();
    }
    ui_->EdtNombres->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstLstClientes::BtnCapturarClick() {
    // No delete belongs here: the photo dialog frees itself when it closes or finds no camera. The
    // signal is connected first because Mostrar() returns only after the dialog has closed.
    auto* foto = new TFrmPsEstCapturarFoto(CdsClientes, this);
    connect(foto, &TFrmPsEstCapturarFoto::FotoTomada, this, &TFrmPsEstLstClientes::MostrarFoto);
    foto->Mostrar();
}

void TFrmPsEstLstClientes::MostrarFoto(const QImage& imagen) {
    ui_->ImgFoto->setPixmap(QPixmap::fromImage(imagen));
    enlace_->Mostrar();
}

void TFrmPsEstLstClientes::BotonResponsabilidadesClick() {
    TFrmPsCodeResponsibility selector(this);
    if (selector.exec() == QDialog::Accepted) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CdsClientes.FieldByName(QStringLiteral("CODE_RESPONSIBILITY")).SetAsString(selector.CodigosSeleccionados());
        enlace_->Mostrar();
        QApplication::restoreOverrideCursor();
    }
}

// ---- The name pick list ------------------------------------------------------------------

TFrmPsEstLstClientesNombres::TFrmPsEstLstClientesNombres(TClientDataSet& nombres, QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsEstLstClientesNombres>()),
      nombres_(nombres) {
    ui_->setupUi(this);
    modelo_ = new TModeloDataSet(this);
    modelo_->SetDataSet(&nombres_);
    // The order matters: Identificacion() reads column 0, so IDENTIFICACION must stay first.
    const struct {
        const char* campo;
        const char* titulo;
        int ancho;
    } columnas[] = {{"IDENTIFICACION", "IDENTIFICACIÓN", 100}, {"NOMBRES", "NOMBRES", 140},
                    {"APELLIDOS", "APELLIDOS", 140},           {"DIRECCION", "DIRECCIÓN", 140},
                    {"TELEFONOS", "TELEFONO(S)", 90},          {"CELULAR", "CELULAR", 90}};
    std::vector<TColumna> lista;
    for (const auto& c : columnas) {
        TColumna col;
        col.FieldName = QString::fromLatin1(c.campo);
        col.Titulo = QString::fromUtf8(c.titulo);
        col.Ancho = c.ancho;
        col.ReadOnly = true;
        lista.push_back(col);
    }
    modelo_->SetColumnas(lista);
    ui_->VstLstNombres->setModel(modelo_);
    for (int i = 0; i < int(lista.size()); ++i)
        ui_->VstLstNombres->setColumnWidth(i, lista[size_t(i)].Ancho);
    // The first row is current from the start, so Enter alone takes it.
    ui_->VstLstNombres->setCurrentIndex(modelo_->index(0, 1));
    ui_->VstLstNombres->installEventFilter(this);
}

TFrmPsEstLstClientesNombres::~TFrmPsEstLstClientesNombres() = default;

QString TFrmPsEstLstClientesNombres::Identificacion() const {
    // With no current row the index gives -1, and qMax turns it into the first row. PasoBusqueda
    // opens the list only when the search returned rows.
    const int fila = qMax(0, ui_->VstLstNombres->currentIndex().row());
    return modelo_->data(modelo_->index(fila, 0)).toString();
}

bool TFrmPsEstLstClientesNombres::eventFilter(QObject* objeto, QEvent* evento) {
    // While the list has the focus it receives Enter first, so the key is caught here to accept
    // the dialog; Escape is left to QDialog.
    if (objeto == ui_->VstLstNombres && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
