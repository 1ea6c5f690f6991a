#pragma once
// TSalidaTraslado: a transfer of products out to other stores of the
// directory (class "ST", option 1271) being captured, without its window
// (TFrmPsCapturaDocumentosSalidaTraslado,
// backoffice/inventory/UntPsCapturaDocumentosSalidaTraslado.h): the header,
// the lines CdsCaptura, each naming its destination store, and the
// finishing that numbers the document and records its transfer file.
//
// As the count and cost adjustments do, every line reaches the database as
// it is posted, in the screen's transaction (tr), invisible to others until
// the screen commits: written whole (a stored line deleted and inserted
// again, so that the insert triggers see its final values) and read back at
// once, so the line shows what the database stored: the quantity negated and
// COSTO_UNITARIO the product's average cost. A line the database refuses
// raises fb::Error from Post and stays in edit, as typed. Stock is read in
// lectura (the global transaction), which sees committed data only.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/ImportacionInventario.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QList>
#include <QString>

#include <functional>

inline const QString kMensajeSinDirectorio =
    QStringLiteral("No posee almacenes en el directorio. Por favor verifique la cartilla de directorio");
inline const QString kMensajeSinCorreo =
    QStringLiteral("No ha realizado la configuración para envio de correo. Por favor verifique.");
inline const QString kMensajeArchivoNoGuardado =
    QStringLiteral("No guardo el archivo de la salida por traslado para que pudiera ser enviado a través de correo.");
inline const QString kAsuntoCorreoTraslado = QStringLiteral("Archivo de salida por traslado.");
inline const QString kPreguntaCancelarCorreo =
    QStringLiteral("Si cancela el archivo no sera enviado a través de correo. ¿Esta seguro que desea cancelar.?");
inline const QString kFiltroArchivoTraslado = QStringLiteral("Archivo de trasferencia (*.txt)");

// What PARAMETROS_TRASFERENCIA says of the transfer file: 1 file and mail,
// 3 file only, anything else (empty too) nothing.
enum class TMetodoTrasferencia { Ninguno, ArchivoYCorreo, SoloArchivo };
TMetodoTrasferencia LeerMetodoTrasferencia(fb::Transaction& tr);

// The mail's three default lines.
QStringList MensajeCorreoTraslado();

class TFrmSendMail;

// Stores in DIRECTORIO.
int AlmacenesDirectorio(fb::Transaction& tr);

// A store of DIRECTORIO.
struct TAlmacenDirectorio {
    int Codigo = 0;
    QString Descripcion;
};
QList<TAlmacenDirectorio> LeerDirectorio(fb::Transaction& tr);

// The import of transfer-out lines (TFrmPsImportacionSalidaTraslado): the
// 7 fields of DisenoImportacionSalidaTraslado into cds (closed, without
// fields), and the checks of a row in their order, with their messages (a
// refusal raises plataforma::Error). A negative CANTIDAD is taken as the
// quantity leaving. enDirectorio tells whether DIRECTORIO holds a store.
void DefinirImportacionSalidaTraslado(datos::TClientDataSet& cds);
void RevisarFilaSalidaTraslado(datos::TDataSet& fila, TCatalogoImportacion& catalogo,
                               const std::function<bool(qint64)>& enDirectorio);
// Whether DIRECTORIO holds the store, read in tr.
bool AlmacenEnDirectorio(fb::Transaction& tr, qint64 codigo);

class TSalidaTraslado : public TEncabezadoInventario {
public:
    TSalidaTraslado(fb::Transaction& tr, fb::Transaction& lectura);
    TSalidaTraslado(const TSalidaTraslado&) = delete;
    TSalidaTraslado& operator=(const TSalidaTraslado&) = delete;

    // The 19 stored columns, and in memory only GRABADA (written).
    datos::TClientDataSet CdsCaptura;
    // The transfer file's records, filled by Terminar.
    datos::TClientDataSet CdsExpArchivo;

    // The destination a new line takes: the last one posted, else the
    // directory's first store (0 when none is given).
    int DestinoRecordado = 0;
    int PrimerDestino = 0;

    // Enter in the concept: the lines emptied and a first one started.
    void IniciarLineas();
    bool LineaConProducto() const;
    // The number of a new line: the highest stored under the number plus one.
    int SiguienteLinea();
    // The product of lista's current row into the current line, left in
    // edit, its price the product's unit cost on the document date.
    void CopiarProducto(const datos::TDataSet& lista);
    // A line from a file: the product, its name as given, the quantity
    // leaving and the destination; its price from SALDOSALDIA, no VAT;
    // posted (written). Raises what the posting raises.
    void AgregarLinea(qint64 codigo, qint64 subcodigo, const QString& nombre, const QString& referencia,
                      const QString& barras, double cantidad, int destino);
    // Deletes the current line, from the database when it was written.
    void EliminarLinea();
    int LineasGrabadas() const;

    enum class TGuardado { Guardado, SinExistencia, ConsecutivoEnUso };
    // Finishing in tr, the caller committing after Guardado: a pending line
    // posted; when the store controls stock, every product's total leaving
    // checked in lectura (SinExistencia, the products in Faltantes()); then,
    // under a savepoint, the type's row taken (BloquearNumeracion) and the
    // number checked again against other documents' lines
    // (ConsecutivoEnUso), the automatic type's consecutive moved on, the
    // yearly balances of every line and the file's records. Whatever fails
    // or is refused goes back to the savepoint. Raises fb::Error.
    TGuardado Terminar(bool controlExistencia, const QDate& hoy);
    const QList<TArticuloSinExistencia>& Faltantes() const { return faltantes_; }

private:
    void AntesDePost();
    void EscribirLinea();
    void LeerLinea();
    void BorrarLineaBD(int consecutivo);

    fb::Transaction& tr_;
    fb::Transaction& lectura_;
    QList<TArticuloSinExistencia> faltantes_;
    bool leyendo_ = false;
};

// What follows a finishing that gave Guardado: the file's records written
// under ruta's temporary name (no file when ruta is empty), confirmar run
// (the screen's commit), and only then the file given its name, so that a
// failed commit leaves no transfer the other store could receive: the file
// is removed and what confirmar raised goes on. Raises ErrorExportacion
// when the file cannot be written (nothing committed then).
void ConfirmarSalidaTraslado(TSalidaTraslado& doc, const QString& ruta, const std::function<void()>& confirmar);

// Mails the transfer file with the settings of MAIL_PARAMETROS (read in
// tr) through MODO's sender: to para, with the subject, the body as one
// entry and the file attached. Empty when sent; otherwise the message to
// show: kMensajeSinCorreo for an empty HOST (nothing sent), "No se pudo
// enviar el correo " + para when the sender failed or raised.
QString EnviarArchivoTraslado(fb::Transaction& tr, TFrmSendMail& correo, const QString& para, const QString& asunto,
                              const QString& mensaje, const QString& ruta);
