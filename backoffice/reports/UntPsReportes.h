#pragma once
// TFrmPsReportes ("Reportes"): the report launcher of the back office, a
// child window of the main frame for the menu options 351 to 356, 1249 and
// 1251 to 1253. The option that opened it lays out its parameter panel
// (ColocarParametros, PosicionarControl), its selection list and article
// tree; "Aceptar" checks that data exist, makes the option's report, applies
// the output page's settings (reportes::ConfigurarInforme) and shows it on
// screen, writes it to a file, mails it or prints it
// (reportes::EnviarSalida). Report forms read its controls by name.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/reports/LanzadorReportes.h"
#include "common/ClientDataSet.h"
#include "printing/UntSendMail.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class TFrmPsCorreo;
namespace datos {
class TModeloDataSet;
}

namespace Ui {
class TFrmPsReportes;
}

class TFrmPsReportes : public QWidget {
    Q_OBJECT
public:
    // For the option last opened from the menu (OpcionSeleccionada), captioned
    // with its menu entry's text.
    explicit TFrmPsReportes(QWidget* padre = nullptr);
    TFrmPsReportes(int opcion, const QString& textoMenu, QWidget* padre = nullptr);
    ~TFrmPsReportes() override;

    int Opcion() const { return opcion_; }
    const QString& TextoMenu() const { return textoMenu_; }

    // Shows the tabs asked for and puts the controls of the ';'-separated
    // codes on their rows (the n-th code on row n).
    void ColocarParametros(const QString& codigos, bool parametros, bool articulosClasificacion, bool seleccion,
                           bool articulos = false, bool clasificacion = false);
    void PosicionarControl(QWidget* control, int fila);
    // The stores into CbAlmacen, the first one chosen.
    void LlenarAlmacenes();
    // The selection list of 351 (shifts of the day) and 355 (tills of the range).
    void LeerSeleccion();
    // The article tree, read the first time its tab shows.
    void AbrirArticulos();

    void BtnAceptarClick();
    void BtnCancelarClick();
    void BtnRutaArchivoClick();
    void BtnFuenteClick();
    void BtnPropiedadesClick();
    void cxCbImpresorasChange();

    // What the output page says.
    reportes::TSalida Salida() const;
    reportes::TConfiguracion Configuracion() const;
    // The save dialog's chosen type (index of reportes::TiposArchivo()).
    int TipoArchivo() const { return tipoArchivo_; }
    void SetTipoArchivo(int tipo) { tipoArchivo_ = tipo; }

    TFrmPsCorreo* Correo() const { return correo_; }
    TFrmSendMail& Envio() { return envio_; }
    // The pages of the last report made.
    std::shared_ptr<impresion::TDocumentoPaginas> UltimoDocumento() const { return documento_; }

    datos::TClientDataSet QrySeleccion;
    datos::TClientDataSet CdsArticuloClasificacion;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void FormCreate();
    void PrepararFechas();
    void ReporteArqueo();
    void ReporteFiscal();
    void ReporteEstadoResultados();
    void ReporteConsecutivo();
    void ReporteRetiros();
    void ReporteBarras();
    void ReporteConteo();
    // The report to the chosen output; with pieEnUltima its page footer
    // prints on the last page too.
    void Salir(impresion::TInformeBandas& informe, bool pieEnUltima = false);
    QDate FechaDe(const char* nombre) const;

    std::unique_ptr<Ui::TFrmPsReportes> ui_;
    int opcion_;
    QString textoMenu_;
    TTransaccionPantalla datos_;
    TFrmSendMail envio_;
    TFrmPsCorreo* correo_ = nullptr;
    datos::TModeloDataSet* modeloSeleccion_ = nullptr;
    std::shared_ptr<impresion::TDocumentoPaginas> documento_;
    int tipoArchivo_ = 1;
    bool articulosLeidos_ = false;
};
