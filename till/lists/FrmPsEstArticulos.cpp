/*
 * Shows the product list in a grid with the current product's details beside it, and turns
 * function codes into sorting, choosing or leaving. The data and the rules are in lista_; the form
 * calls it, shows the messages and errors it gives, and repaints the labels when the current row
 * changes. The window can be hidden and shown again, so showEvent prepares each showing and done
 * tidies up at each close.
 */
#include "till/lists/FrmPsEstArticulos.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstArticulos.h"

#include <QApplication>
#include <QScopeGuard>

using namespace datos;

TFrmPsEstArticulos::TFrmPsEstArticulos(QWidget* padre, TCapturaVenta& captura)
    : TFrmListaCaja(padre, true),
      ui_(std::make_unique<Ui::TFrmPsEstArticulos>()),
      lista_(captura) {
    ui_->setupUi(this);
    // Loaded before the grid is tied to the data set; the texts in ErroresCarga are shown once the
    // form is complete.
    lista_.Cargar();
    TDBLista* g = ui_->GrdArticulos;
    g->SetDataSet(&lista_.CdsArticulos);
    g->SetColumnas({ColumnaLista("CODIGO_BARRAS", "CODIGO BARRAS", 130), ColumnaLista("NOMBRE", "DESCRIPCIÓN", 300),
                    ColumnaLista("REFERENCIA", "REFERENCIA", 110)});
    // The column the list is sorted by stands first: typing searches it.
    g->MostrarOrden(lista_.CampoOrden);
    g->addAction(ui_->MniExistencias);
    // Every scanned code moves the list's cursor: a hidden list shows its
    // product when it opens.
    connect(g->Modelo(), &TModeloDataSet::filaActualCambiada, this, [this] {
        if (isVisible())
            MostrarProducto();
    });
    connect(ui_->PgcDatos, &QTabWidget::currentChanged, this, [this] { MostrarCaracteristicas(); });
    connect(ui_->BtnExistencias, &QPushButton::clicked, this, &TFrmPsEstArticulos::MostrarExistencias);
    connect(ui_->MniExistencias, &QAction::triggered, this, &TFrmPsEstArticulos::MostrarExistencias);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
    for (const QString& e : lista_.ErroresCarga)
        MensajeDlg(QStringLiteral("Error: ") + e, kTituloCaja, mtError, mbOK);
    MostrarProducto();
}

TFrmPsEstArticulos::~TFrmPsEstArticulos() = default;

void TFrmPsEstArticulos::Ordenar(const QString& campo) {
    // When the list does not take the order, the grid keeps its columns as they are.
    if (!lista_.OrdenarArticulos(campo))
        return;
    ui_->GrdArticulos->MostrarOrden(campo);
}

bool TFrmPsEstArticulos::BuscarTexto(const QString& texto) {
    ui_->GrdArticulos->CancelarBusqueda();
    return lista_.BuscarTexto(texto);
}

// Runs at every showing. The cursor may have moved while the window was hidden, when the labels
// were not repainted, so the product is shown again at the end.
void TFrmPsEstArticulos::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    lista_.Preparar();
    ui_->GrdArticulos->CancelarBusqueda();
    const bool existencias = lista_.MuestraExistencias();
    ui_->MniExistencias->setVisible(existencias);
    ui_->MniExistencias->setEnabled(existencias);
    ui_->BtnExistencias->setVisible(existencias);
    ui_->BtnExistencias->setEnabled(existencias);
    ui_->GrdArticulos->setFocus();
    MostrarProducto();
}

bool TFrmPsEstArticulos::EjecutarFuncion(qint16 funcion) {
    switch (funcion) {
    case 3: Ordenar(QStringLiteral("REFERENCIA")); return true;
    case 4: Ordenar(QStringLiteral("NOMBRE")); return true;
    case 5: Ordenar(QStringLiteral("CODIGO_BARRAS")); return true;
    // An error counts as no choice: the flag is cleared and the window closes as Rejected. All
    // messages are shown before it closes.
    case 12: {
        QStringList mensajes;
        try {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Ends with the try block, so the wait cursor is gone before a message box opens.
            auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            lista_.Aceptar(mensajes);
        } catch (const plataforma::Error& e) {
            lista_.ArticuloSeleccionado = false;
            mensajes << e.Mensaje();
        }
        for (const QString& m : mensajes)
            MensajeDlg(m, kTituloCaja, mtInformation, mbOK);
        done(lista_.ArticuloSeleccionado ? Accepted : Rejected);
        return true;
    }
    case 14:
        lista_.ArticuloSeleccionado = false;
        done(Rejected);
        return true;
    // false lets the key go on to the grid, for instance to the search by typing.
    default: return false;
    }
}

// Accepting, leaving and closing the window all pass through here. CampoOrden is read after
// AlCerrar, so the grid shows the order the list has then.
void TFrmPsEstArticulos::done(int resultado) {
    lista_.AlCerrar();
    ui_->GrdArticulos->MostrarOrden(lista_.CampoOrden);
    TFrmListaCaja::done(resultado);
}

void TFrmPsEstArticulos::MostrarExistencias() {
    // Asked again here, so the call does nothing when the list shows no stock, whichever control
    // it came from.
    if (!lista_.MuestraExistencias())
        return;
    QString texto;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        texto = lista_.TextoExistencias();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        return;
    }
    if (!texto.isEmpty())
        MensajeDlg(texto, kTituloCaja, mtInformation, mbOK);
}

// Without a current row every value is left blank. CLASE_CONSUMO decides how VALOR_CONSUMO reads:
// with V, 120 shows as 120 under Valor consumo; with anything else, 8 shows as 8% under Tarifa
// consumo.
void TFrmPsEstArticulos::MostrarProducto() {
    const TDataSet& d = lista_.CdsArticulos;
    const bool hay = d.Active() && !d.IsEmpty();
    auto texto = [&](const char* campo) {
        return hay ? d.FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    auto numero = [&](const char* campo) {
        return hay ? FloatToStr(d.FieldByName(QString::fromLatin1(campo)).AsFloat()) : QString();
    };
    ui_->LblTarifaIva->setText(hay ? numero("TARIFA_IVA") + u'%' : QString());
    ui_->LblUbicacion->setText(texto("UBICACION"));
    ui_->LblCodigo->setText(texto("CODIGO"));
    ui_->LblUnidad->setText(texto("UNIDAD"));
    const bool valor = texto("CLASE_CONSUMO") == QLatin1String("V");
    ui_->LbConsumo->setText(valor ? QStringLiteral("Valor consumo") : QStringLiteral("Tarifa consumo"));
    ui_->LblConsumo->setText(hay ? numero("VALOR_CONSUMO") + (valor ? QString() : QStringLiteral("%")) : QString());
    ui_->LblTipo->setText(!hay                             ? QString()
                          : texto("TIPO").startsWith(u'K') ? QStringLiteral("KIT")
                                                           : QStringLiteral("NORMAL"));
    ui_->LblPrecio->setText(hay ? d.FieldByName(QStringLiteral("Precio")).DisplayText() : QString());
    ui_->LblPesable->setText(texto("Peso"));
    MostrarCaracteristicas();
}

void TFrmPsEstArticulos::MostrarCaracteristicas() {
    // The query runs only while its tab is in front, so moving through the list with another tab
    // open costs none. Opening the tab comes here through currentChanged.
    if (ui_->PgcDatos->currentWidget() != ui_->TbsCaracteristicas)
        return;
    TListaArticulos::TCaracteristicas c;
    try {
        c = lista_.QryCaract();
    } catch (const plataforma::Error& e) {
        // After the message the loop still runs with c as it was created, so the previous
        // product's characteristics do not stay on screen.
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
    for (int i = 0; i < 10; ++i) {
        // Index 0 goes to LblCar1 and EdtCar1, index 9 to LblCar10 and EdtCar10. The form must
        // hold all ten pairs under these names. A characteristic without a name hides its pair,
        // whatever its value.
        auto* etiqueta = findChild<QLabel*>(QStringLiteral("LblCar%1").arg(i + 1));
        auto* edicion = findChild<QLineEdit*>(QStringLiteral("EdtCar%1").arg(i + 1));
        const QString& nombre = c.Nombres[size_t(i)];
        etiqueta->setText(nombre);
        edicion->setText(c.Valores[size_t(i)]);
        etiqueta->setVisible(!nombre.isEmpty());
        edicion->setVisible(!nombre.isEmpty());
    }
}
