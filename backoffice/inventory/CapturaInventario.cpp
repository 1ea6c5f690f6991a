#include "backoffice/inventory/CapturaInventario.h"

#include "backoffice/inventory/CapturaDocumentos.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

TEncabezadoCaptura::TEncabezadoCaptura(TEncabezadoInventario& doc, const TControles& controles, fb::Transaction& tr,
                                       TVerificacion verificar, QObject* padre)
    : QObject(padre),
      doc_(doc),
      c_(controles),
      tr_(tr),
      verificar_(std::move(verificar)) {
    // The type's list drops down with its consecutive and name.
    auto* vista = new QTableView(c_.CmbTipo);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->verticalHeader()->hide();
    vista->setMinimumWidth(420);
    c_.CmbTipo->setModel(&tipos_);
    c_.CmbTipo->setView(vista);
    c_.CmbTipo->setModelColumn(0);
    connect(c_.CmbTipo, &QComboBox::activated, this, &TEncabezadoCaptura::TipoElegido);
    c_.EdtFecha->setDate(plataforma::Hoy());
    connect(c_.EdtFecha, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!fijo_ && !modificacion_)
            (void)ValidarContraFechaInicial(d);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{c_.CmbTipo, c_.EdtConsecutivo, c_.EdtFecha, c_.EdtConcepto})
        w->installEventFilter(this);
    c_.EdtFecha->findChild<QLineEdit*>()->installEventFilter(this);
}

void TEncabezadoCaptura::Configurar(const QDate& fechaInicial, bool controlExistencia, bool modificacion) {
    fechaInicial_ = fechaInicial;
    controlExistencia_ = controlExistencia;
    modificacion_ = modificacion;
    const QSignalBlocker bloqueo(c_.EdtFecha);
    c_.EdtFecha->setMinimumDate(fechaInicial_.isValid() ? fechaInicial_ : QDate(1900, 1, 1));
    c_.EdtFecha->setDate(plataforma::Hoy());
}

void TEncabezadoCaptura::CargarTipos(const QString& clase) {
    tipos_.clear();
    tipos_.setHorizontalHeaderLabels({QStringLiteral("TIPO"), QStringLiteral("CONSECUTIVO"), QStringLiteral("NOMBRE"),
                                      QStringLiteral("CLASE"), QStringLiteral("INC.")});
    const QString sql =
        modificacion_ ? QStringLiteral(
                            "SELECT DS.NOMBRE AS CLASE, LD.* FROM DOCUMENTO  DS INNER JOIN LISTA_DOCUMENTOS LD ON "
                            "(DS.TIPO = 'EB' AND LD.TIPO =:TIPO AND DS.TIPO = LD.TIPO_DOCUMENTO) ORDER BY TIPO")
                      : QStringLiteral(
                            "SELECT LD.*, DS.NOMBRE AS CLASE FROM LISTA_DOCUMENTOS LD INNER JOIN DOCUMENTO DS "
                            "ON(LD.TIPO_DOCUMENTO = DS.TIPO AND LD.TIPO_DOCUMENTO = :TIPO) ORDER BY TIPO");
    fb::Query q(tr_.DB(), tr_, sql);
    q.ParamByName(QStringLiteral("TIPO")).SetString(clase);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        QList<QStandardItem*> fila;
        for (const char* c : {"TIPO", "CONSECUTIVO", "NOMBRE"})
            fila << new QStandardItem(q.FieldByName(QLatin1String(c)).AsString().trimmed());
        // The class's name is the alias CLASE, which LD.* may repeat: taken by its place.
        fila << new QStandardItem(q.FieldAt(modificacion_ ? 0 : q.FieldCount() - 1).AsString().trimmed());
        fila << new QStandardItem(q.FieldByName(QStringLiteral("AUTOMATICO")).AsString().trimmed());
        fila[3]->setData(q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString().trimmed(), Qt::UserRole);
        tipos_.appendRow(fila);
    }
    q.Close();
    if (auto* vista = qobject_cast<QTableView*>(c_.CmbTipo->view())) {
        vista->setColumnHidden(3, true);
        vista->setColumnHidden(4, true);
        vista->resizeColumnsToContents();
    }
}

void TEncabezadoCaptura::TipoElegido(int indice) {
    if (indice < 0 || indice >= tipos_.rowCount()) {
        c_.CmbTipo->setFocus();
        return;
    }
    auto texto = [&](int c) { return tipos_.item(indice, c)->text(); };
    doc_.Tipo = texto(0);
    doc_.Clase = tipos_.item(indice, 3)->data(Qt::UserRole).toString();
    c_.LblNombreTipo->setText(texto(2));
    c_.LblClase->setText(texto(3));
    if (modificacion_)
        return;
    const bool automatico = texto(4) == QLatin1String("S");
    c_.EdtConcepto->setText(texto(2));
    c_.EdtConsecutivo->setText(texto(1));
    doc_.Consecutivo = texto(1);
    c_.EdtConsecutivo->setEnabled(!automatico);
    if (automatico)
        c_.EdtFecha->setFocus();
    else
        c_.EdtConsecutivo->setFocus();
}

bool TEncabezadoCaptura::DocumentoRegistrado() {
    const TNumeroRegistrado r = verificar_(tr_, doc_.Almacen, NumeroDocumentoInventario(doc_.Tipo, doc_.Consecutivo));
    if (r.Registrado)
        MensajeDlg(r.Mensaje, {}, mtError, mbOK);
    return r.Registrado;
}

bool TEncabezadoCaptura::SalirConsecutivo() {
    const QString texto = c_.EdtConsecutivo->text().trimmed();
    if (texto.isEmpty()) {
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    doc_.Consecutivo = RellenarCeros(qint32(CadenaANumero(texto)), 8);
    c_.EdtConsecutivo->setText(doc_.Consecutivo);
    if (doc_.Tipo.isEmpty())
        return true;
    if (DocumentoRegistrado()) {
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    return true;
}

bool TEncabezadoCaptura::ValidarContraFechaInicial(const QDate& fecha) {
    if (!fechaInicial_.isValid() || fecha >= fechaInicial_)
        return true;
    const QSignalBlocker bloqueo(c_.EdtFecha);
    c_.EdtFecha->setDate(fechaInicial_);
    MensajeDlg(kMensajeFechaAnterior, {}, mtWarning, mbOK);
    return false;
}

bool TEncabezadoCaptura::FechaPosterior() {
    if (!controlExistencia_ || c_.EdtFecha->date() <= plataforma::Hoy())
        return false;
    const QSignalBlocker bloqueo(c_.EdtFecha);
    c_.EdtFecha->setDate(plataforma::Hoy());
    MensajeDlg(kMensajeFechaPosterior, {}, mtWarning, mbOK);
    return true;
}

bool TEncabezadoCaptura::SalirFecha() {
    bool bien = ValidarContraFechaInicial(c_.EdtFecha->date());
    if (FechaPosterior())
        bien = false;
    doc_.Fecha = c_.EdtFecha->date();
    if (!modificacion_ && !doc_.Tipo.isEmpty() && !doc_.Consecutivo.isEmpty() && DocumentoRegistrado()) {
        c_.EdtConsecutivo->setEnabled(true);
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    return bien;
}

bool TEncabezadoCaptura::Fijar() {
    if (c_.EdtConsecutivo->text().trimmed().isEmpty()) {
        MensajeDlg(kMensajeConsecutivoBlanco, {}, mtWarning, mbOK);
        c_.EdtConsecutivo->setEnabled(true);
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    if (FechaPosterior()) {
        c_.EdtFecha->setFocus();
        return false;
    }
    if (!ValidarContraFechaInicial(c_.EdtFecha->date()))
        return false;
    doc_.Consecutivo = RellenarCeros(qint32(CadenaANumero(c_.EdtConsecutivo->text())), 8);
    c_.EdtConsecutivo->setText(doc_.Consecutivo);
    doc_.Fecha = c_.EdtFecha->date();
    doc_.Concepto = c_.EdtConcepto->text();
    fijo_ = true;
    return true;
}

bool TEncabezadoCaptura::eventFilter(QObject* objeto, QEvent* evento) {
    const bool fechaEditor = objeto == c_.EdtFecha || objeto == c_.EdtFecha->findChild<QLineEdit*>();
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            emit Salir();
            return true;
        }
        if (objeto == c_.CmbTipo && EsEnter(tecla) && !c_.CmbTipo->view()->isVisible()) {
            if (c_.CmbTipo->currentIndex() < 0)
                return true;
            (c_.EdtConsecutivo->isEnabled() ? static_cast<QWidget*>(c_.EdtConsecutivo) : c_.EdtFecha)->setFocus();
            return true;
        }
        if (objeto == c_.EdtConsecutivo && EsEnter(tecla)) {
            if (SalirConsecutivo())
                c_.EdtFecha->setFocus();
            return true;
        }
        if (fechaEditor && tecla == Qt::Key_Delete)
            return true;
        if (fechaEditor && EsEnter(tecla)) {
            if (ValidarContraFechaInicial(c_.EdtFecha->date()))
                c_.EdtConcepto->setFocus();
            return true;
        }
        if (objeto == c_.EdtConcepto && EsEnter(tecla)) {
            emit EntrarLineas();
            return true;
        }
    }
    if (evento->type() == QEvent::FocusOut && !cerrando_ && !fijo_) {
        if (objeto == c_.EdtFecha && !modificacion_ && !c_.EdtFecha->hasFocus())
            SalirFecha();
    }
    if (evento->type() == QEvent::FocusIn && objeto == c_.EdtConcepto && !fijo_ && !cerrando_ && FechaPosterior())
        c_.EdtFecha->setFocus();
    return QObject::eventFilter(objeto, evento);
}

bool TeclaGrillaCaptura(datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods, bool columnaNombre,
                        QString& busqueda, const TAccionesGrilla& a) {
    const bool conProducto = a.ConProducto();
    QLineEdit* editor = g.InplaceEditor();
    if (columnaNombre && editor && !conProducto)
        busqueda = editor->text().trimmed();
    auto tomar = [&tecla](const std::function<void()>& accion) {
        tecla = 0;
        if (accion)
            accion();
        return true;
    };
    if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && editor && editor->isVisible() && editor->isModified() &&
        !columnaNombre)
        return tomar([&a] { MensajeDlg(kMensajeSalirEdicion, {}, mtInformation, a.BotonesSalirEdicion); });
    if (tecla == Qt::Key_D && (mods & Qt::ControlModifier))
        return tomar([&a] {
            if (MensajeDlg(kPreguntaEliminarLinea, {}, mtConfirmation, mbOK | mbCancel) == mrOk)
                a.Eliminar();
        });
    if (tecla == Qt::Key_Escape)
        return tomar(a.Salir);
    if (!columnaNombre)
        return false;
    if (EsEnter(tecla) && !conProducto)
        return tomar(a.Filas() <= 1 || !busqueda.isEmpty() ? a.Buscar : a.Terminar);
    if (tecla == Qt::Key_Left)
        return tomar({});
    if (!conProducto && (tecla == Qt::Key_Right || tecla == Qt::Key_Down || (a.Filas() <= 1 && tecla == Qt::Key_Up)))
        return tomar(a.MostrarLista);
    return false;
}
