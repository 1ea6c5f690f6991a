/*
 * Prints stored layouts, and for inventory documents first builds the data they need. The
 * document's type gives the layout code, the layout's variables decide the fields of a master and
 * a detail set, queries fill both, and the renderer prints them. Preparing must come before
 * filling, because filling works from the fields and the column list that preparing leaves in the
 * shared print data module. The steps open nested transaction scopes, and only the scope that
 * really started the transaction ends it.
 */
#include "printing/ImpresionDocumentos.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/CursorEspera.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "printing/PaginasImpresas.h"
#include "printing/UntImpresorFormas.h"
#include "printing/UntPsDMImpresion.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace impresion {

namespace {

// The static inside the function is built on first use, so a dialog can be installed during
// program start whatever the order of initialisation. The reference serves both to replace the
// function and to call it.
TElegirSalida& ElegirInstalado() {
    static TElegirSalida elegir;
    return elegir;
}

const QString kVariableConsecutivo = QStringLiteral("Consecutivo");
constexpr int kTamanoSinVariable = 40;

// The transaction pair of the layout tables as a scope.
class TTransaccionImpresion {
public:
    // The flag remembers whether this scope started the transaction. An inner scope finds it
    // active, keeps false and leaves it running for the outer one. Declare the scope before any
    // statement, so that the statements are destroyed before the transaction ends.
    TTransaccionImpresion() { IniciarTransaccionImpresion(iniciada_); }
    ~TTransaccionImpresion() { TerminarTransaccionImpresion(iniciada_); }
    TTransaccionImpresion(const TTransaccionImpresion&) = delete;
    TTransaccionImpresion& operator=(const TTransaccionImpresion&) = delete;

private:
    bool iniciada_ = false;
};

bool Entre(qint32 v, qint32 desde, qint32 hasta) { return v >= desde && v <= hasta; }

}  // namespace

void InstalarElegirSalida(TElegirSalida elegir) { ElegirInstalado() = std::move(elegir); }

bool ElegirSalidaImpresion(TSalidaImpresion& salida) {
    // Calling an empty std::function throws, so a missing dialog is answered here and reads to
    // callers as a cancelled one.
    if (!ElegirInstalado())
        return false;
    return ElegirInstalado()(salida);
}

bool ImprimirConFormato(int formato, datos::TDataSet* detalle, datos::TDataSet* maestro, const QDateTime& fecha,
                        datos::TDataSet* segundo, bool preguntar) {
    TSalidaImpresion salida;
    salida.formaContinua = true;
    salida.destino = kDestinoImpresora;
    QString cliente;
    if (preguntar) {
        // The dialog starts from the plain defaults of the structure, not from the continuous-form
        // setting used when nothing is asked.
        TSalidaImpresion elegida;
        if (!ElegirSalidaImpresion(elegida))
            return false;
        salida = elegida;
        // The customer stays empty when there is no master set or no such field. Inventory sets
        // never have it, as 14 is not among their master variables.
        if (maestro)
            if (const datos::TField* campo = maestro->FindField(QStringLiteral("14")))
                cliente = campo->AsString();
    }
    TFrmImpresorFormas impresor;
    impresor.FechaDocumento = fecha;
    impresor.HoraDocumento = plataforma::Ahora();
    // Pending events, such as the repaint after the dialog closes, are handled before printing
    // keeps this thread busy.
    QCoreApplication::processEvents();
    const TCursorEspera espera;
    const QDateTime sinCorte(QDate(1899, 12, 30), QTime(0, 0));
    return impresor.ImprimirFormato(formato, detalle, maestro, segundo, salida.destino, salida.formaContinua,
                                    salida.horizontal, cliente, 0, sinCorte, false, QString(), QString(),
                                    kAltoImagenPdf, kAnchoImagenPdf);
}

void ImprimirDocumentoInventario(const QString& documento, qint32 almacen, const QDate& fecha) {
    EnlazarConsultasImpresion();
    // This scope spans the lookup, the preparation, the filling and the printing, so the scopes
    // opened by the functions called below join it.
    const TTransaccionImpresion transaccion;
    TDMImpresion& dm = ModuloImpresion();
    QString formato;
    {
        // The type is the first four characters of the document number: "ENTR00000012" looks for
        // type "ENTR". Only the first row found is used.
        auto q =
            dm.Preparar({QStringLiteral(" Select d.formato_impresion from transacciones_inventario t "
                                        " inner join lista_documentos d on (t.tipo=d.tipo_documento) "
                                        " where (t.documento = :documento) and (t.almacen = :almacen) "
                                        " and (t.fecha = :fecha) and d.tipo=substr(t.documento,1,4) ")});
        q->ParamByName(QStringLiteral("documento")).SetString(documento);
        q->ParamByName(QStringLiteral("almacen")).SetInteger(almacen);
        q->ParamByName(QStringLiteral("fecha")).SetDate(fecha);
        q->ExecQuery();
        if (q->Eof())
            return;
        formato = q->FieldAt(0).AsString().trimmed();
    }
    if (formato.isEmpty()) {
        MensajeDlg(QStringLiteral("No existe el formato de impresion. Verifique en la lista de documentos."), {},
                   mtInformation, mbOK);
        return;
    }
    QString columnas;
    // Taken before the next call, which receives formato by reference and may empty it.
    const int codigo = formato.toInt();
    PrepararImpresionInventario(formato, columnas);
    if (columnas.trimmed().isEmpty()) {
        MensajeDlg(QStringLiteral("No se pudo generar la impresión del detalle del documento."), {}, mtWarning, mbOK);
        return;
    }
    LlenarImpresionInventario(documento, almacen, columnas, fecha);
    // A layout of lines only has no header set to give.
    datos::TDataSet* maestro = dm.CdsInvMaestro.Active() ? &dm.CdsInvMaestro : nullptr;
    // The header set goes in twice, as master and as the second data set, which is what grids
    // after the first one print.
    ImprimirConFormato(codigo, &dm.CdsInvDetalle, maestro, QDateTime(fecha, QTime(0, 0)), maestro, true);
}

void PrepararImpresionInventario(QString& formato, QString& columnas) {
    // Cleared first, so that a blank layout code returns an empty list, which the caller takes as
    // nothing to print.
    columnas.clear();
    if (formato.trimmed().isEmpty())
        return;
    EnlazarConsultasImpresion();
    const TTransaccionImpresion transaccion;
    TDMImpresion& dm = ModuloImpresion();
    // The sets are shared between prints, so the fields and the index of the previous layout must
    // go before this layout's are added.
    dm.CdsInvMaestro.ClearFields();
    dm.CdsInvDetalle.ClearFields();
    dm.CdsInvDetalle.ClearIndexes();

    QStringList nombres;
    auto q = dm.Preparar(dm.IBQyFormas);
    q->ParamByName(QStringLiteral("Codigo")).SetInteger(formato.trimmed().toInt());
    for (q->ExecQuery(); !q->Eof(); q->Next()) {
        const qint32 variable = q->FieldAt(0).AsInteger();
        // A variable used by several objects makes one field.
        if (EsVariableMaestroInventario(variable)) {
            // The field is named by its number, for example "412", and LlenarImpresionInventario
            // turns that name back into the number to choose the value.
            const QString nombre = QString::number(variable);
            if (!dm.CdsInvMaestro.FindField(nombre))
                dm.CdsInvMaestro.AddField(nombre, datos::ftString, TamanoVariable(variable));
        } else if (EsVariableDetalleInventario(variable)) {
            // A detail variable without a column of LLENA_IMP_INVENTARIO
            // (423) has nothing to load: the renderer prints it undefined.
            const QString nombre = NombreCampoInventario(variable);
            // Detail fields carry the procedure's column names, because the same names become the
            // Select list. Skipping a repeated one keeps each column once in both the set and the
            // list.
            if (nombre.isEmpty() || dm.CdsInvDetalle.FindField(nombre))
                continue;
            dm.CdsInvDetalle.AddField(nombre, datos::ftString, TamanoVariable(variable));
            nombres << nombre;
        }
    }
    // Each set with fields is made; the other stays closed without rows.
    if (dm.CdsInvMaestro.FieldCount() > 0)
        dm.CdsInvMaestro.CreateDataSet();
    if (dm.CdsInvDetalle.FieldCount() > 0) {
        // The line number is added only once there is a real detail column, so it never makes a
        // detail set by itself. Its index is defined before the set is created and orders the
        // lines by it.
        dm.CdsInvDetalle.AddField(kVariableConsecutivo, datos::ftInteger);
        dm.CdsInvDetalle.AddIndex(QStringLiteral("index"), kVariableConsecutivo, datos::ixPrimary);
        nombres << kVariableConsecutivo;
        dm.CdsInvDetalle.CreateDataSet();
        columnas = nombres.join(u',');
    } else {
        formato.clear();
    }
}

void LlenarImpresionInventario(const QString& documento, qint32 almacen, const QString& columnas, const QDate& fecha) {
    const TTransaccionImpresion transaccion;
    TDMImpresion& dm = ModuloImpresion();
    // Both statements stay open on their first row, if any, and the two small functions below read
    // the header values from there.
    auto tienda = dm.Preparar(dm.IBSqlAlmacen);
    tienda->ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
    tienda->ExecQuery();
    auto total = dm.Preparar(dm.IBSqlDocumento);
    total->ParamByName(QStringLiteral("documento")).SetString(documento);
    total->ParamByName(QStringLiteral("fecha")).SetDate(fecha);
    total->ParamByName(QStringLiteral("almacen")).SetInteger(almacen);
    total->ExecQuery();

    QString idProveedor;
    QString nombreProveedor;
    {
        auto q =
            dm.Preparar({QStringLiteral("SELECT DOP_PROVEEDOR\nFROM DOCUMENTO_PROVEEDOR\n"
                                        "WHERE DOP_DOCUMENTO =:DOCUMENTO AND DOP_FECHA =:FECHA")});
        q->ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
        q->ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
        q->ExecQuery();
        // The supplier's name is looked up only when the document has a supplier row. Otherwise
        // both texts stay empty and variables 453 and 454 print blank.
        if (!q->Eof()) {
            idProveedor = q->FieldAt(0).AsString().trimmed();
            auto p = dm.Preparar({QStringLiteral("SELECT NOMBRE\nFROM PROVEEDOR\nWHERE IDENTIFICACION =:ID")});
            p->ParamByName(QStringLiteral("ID")).SetString(idProveedor);
            p->ExecQuery();
            if (!p->Eof())
                nombreProveedor = p->FieldAt(0).AsString().trimmed();
        }
    }

    auto deTienda = [&](const char* campo) {
        // A store that is not found gives empty text, and the document function does the same, so
        // the header is still filled.
        return tienda->Eof() ? QString() : tienda->FieldByName(QLatin1String(campo)).AsString().trimmed();
    };
    auto deDocumento = [&](const char* campo) {
        return total->Eof() ? QString() : total->FieldByName(QLatin1String(campo)).AsString().trimmed();
    };

    datos::TClientDataSet& maestro = dm.CdsInvMaestro;
    if (maestro.FieldCount() > 0) {
        if (!maestro.Active())
            maestro.Open();
        // The set holds a single row: the first fill appends it, and a later one overwrites it
        // instead of adding a second.
        if (maestro.IsEmpty())
            maestro.Append();
        else
            maestro.Edit();
        for (int i = 0; i < maestro.FieldCount(); ++i) {
            datos::TField& campo = maestro.Fields(i);
            QString valor;
            switch (campo.FieldName().toInt()) {
            case 7: valor = deTienda("DESCRIPCION"); break;
            // Identification and check digit joined by a hyphen: "800100" and "5" give "800100-5".
            // Without a store row only the hyphen remains.
            case 8: valor = deTienda("IDENTIFICACION") + u'-' + deTienda("VERIFICACION"); break;
            case 9: valor = deTienda("CIUDAD"); break;
            case 10: valor = deTienda("TELEFONOS"); break;
            case 11: valor = deTienda("DIRECCION"); break;
            case 24: valor = FechaACadena(fecha); break;
            case 410: valor = deDocumento("TIPO"); break;
            case 411: valor = deDocumento("CLASE"); break;
            case 412: valor = deDocumento("NOMBRE"); break;
            // The last eight characters: "ENTR00000012" prints "00000012", and a shorter number
            // prints whole.
            case 413: valor = documento.right(8); break;
            case 415: valor = deDocumento("CONCEPTO"); break;
            case 430: valor = deDocumento("TOTAL"); break;
            case 431: valor = deDocumento("COSTO"); break;
            case 439: valor = deDocumento("TOTAL_ITEMS"); break;
            case 453: valor = idProveedor; break;
            case 454: valor = nombreProveedor; break;
            // Variable 414 ends here: it counts as a master variable, so it gets a field, but no
            // value is assigned to it above.
            default: valor = QStringLiteral("(Sin definir)"); break;
            }
            campo.SetAsString(valor);
        }
        maestro.Post();
    }

    datos::TClientDataSet& detalle = dm.CdsInvDetalle;
    if (detalle.FieldCount() == 0)
        return;
    // The list names columns of the procedure only.
    const QStringList nombres = columnas.split(u',');
    // Column names cannot travel as statement parameters, so they become part of the SQL text.
    // Every name is checked before that text is built; by then the master row has already been
    // posted.
    for (const QString& nombre : nombres)
        if (!fb::EsIdentificador(nombre.trimmed()))
            throw ErrorImpresion(QStringLiteral("Columna de impresión no válida: %1").arg(nombre));
    detalle.Close();
    // The names follow the order in which the detail fields were added, with Consecutivo last.
    dm.IBQyDetalle.SQL =
        QStringLiteral("Select ") + columnas + QStringLiteral(" From LLENA_IMP_INVENTARIO(:Documento,:Fecha,:Almacen)");
    auto lineas = dm.Preparar(dm.IBQyDetalle);
    lineas->ParamByName(QStringLiteral("Documento")).SetString(documento);
    lineas->ParamByName(QStringLiteral("Fecha")).SetDate(fecha);
    lineas->ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
    lineas->ExecQuery();
    detalle.Open();
    detalle.CargarConsulta(*lineas);
}

bool EsVariableMaestroInventario(qint32 v) {
    // The master and detail ranges interlock without overlapping: 409 is detail, 410 to 415
    // master, 416 to 429 detail and 430 master again. A number in neither, such as 14, makes no
    // field.
    return Entre(v, 7, 11) || v == 24 || Entre(v, 410, 415) || v == 430 || v == 431 || v == 439 || v == 453 || v == 454;
}

bool EsVariableDetalleInventario(qint32 v) { return Entre(v, 400, 409) || Entre(v, 416, 429) || v == 455; }

int TamanoVariable(qint32 variable) {
    auto q = ModuloImpresion().Preparar(ModuloImpresion().IBSqlVariable);
    q->ParamByName(QStringLiteral("Codigo")).SetInteger(variable);
    q->ExecQuery();
    // Zero stands for a missing row, so that case and a stored size below 1 share the same
    // fallback.
    const int tamano = q->Eof() ? 0 : q->FieldAt(0).AsInteger();
    return tamano > 0 ? tamano : kTamanoSinVariable;
}

void EnlazarConsultasImpresion() {
    // The statements run on the database and transaction of TblFormas.
    ModuloImpresion().TblFormas.Transaction();
}

void IniciarTransaccionImpresion(bool& iniciada) {
    IniciarTransaccion(ModuloImpresion().TblFormas.Transaction(), iniciada);
}

void TerminarTransaccionImpresion(bool iniciada) {
    // This runs from a destructor, where an exception would end the program. The binding is
    // therefore tested first, and an unbound module is passed over without raising.
    if (DMImpresion && DMImpresion->TblFormas.Enlazada())
        TerminarTransaccion(DMImpresion->TblFormas.Transaction(), iniciada);
}

}  // namespace impresion
