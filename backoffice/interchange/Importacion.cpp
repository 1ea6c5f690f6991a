/*
 * Loads the rows of an import file into an in-memory data set and supplies the checks and SQL
 * statements that write them to the database. LlenarImportacion converts, posts and counts each
 * row; a refusal raised on the way cancels that row alone and reaches the error event as text from
 * TextoErrorImportacion. Checks refuse a row through RechazarFila, whose exception follows that
 * same path. TImportacionRegistros then builds the insert and the update list from its options.
 * Columns, fields and statement parameters share their names, which is what lets the binding
 * helpers work from a plain list of columns.
 */
#include "backoffice/interchange/Importacion.h"

#include "backoffice/core/RutinasCartilla.h"
#include "platform/Firebird.h"

namespace {

// A value a field refused while a row was filled: Resto() names the field
// and the value.
class ErrorValorImportacion : public datos::ErrorDatos {
public:
    ErrorValorImportacion(const QString& resto, const QString& mensaje)
        : datos::ErrorDatos(Tipo::ValorNoValido, mensaje),
          resto_(resto) {}
    // Appended to a message without a separator, so the text brings its own leading blank.
    const QString& Resto() const { return resto_; }

private:
    QString resto_;
};

const QString kIntoType = QStringLiteral(" into type ");
const QString kAUnTipo = QStringLiteral(" a un tipo ");

}  // namespace

QString TextoErrorImportacion(const plataforma::Error& error) {
    QString texto;
    // The order of the casts matters: ErrorValorImportacion derives from ErrorDatos, and tested
    // after it would lose the field name and the cell's text. A field EDAD refusing "x" reads:
    // Valor no válido para el campo EDAD ("x").
    if (const auto* conversion = dynamic_cast<const ErrorConversionImportacion*>(&error)) {
        texto = QStringLiteral("No se pudo convertir el tipo de dato ingresado ") + conversion->Resto();
    } else if (const auto* valor = dynamic_cast<const ErrorValorImportacion*>(&error)) {
        texto = QStringLiteral("Valor no válido para el campo") + valor->Resto();
    } else if (const auto* datos = dynamic_cast<const datos::ErrorDatos*>(&error)) {
        switch (datos->TipoError()) {
        case datos::ErrorDatos::Tipo::ClaveRepetida:
            texto = QStringLiteral("Este registro ya se encuentra en el archivo");
            break;
        case datos::ErrorDatos::Tipo::ValorNoValido:
            // Reached by a refused value that was not wrapped during the filling, for example one
            // raised while posting.
            texto = QStringLiteral("Valor no válido para el campo: ") + datos->Mensaje();
            break;
        default: texto = datos->Mensaje(); break;
        }
    } else {
        texto = error.Mensaje();
    }
    return texto.replace(kIntoType, kAUnTipo);
}

QString LineaErrorImportacion(int numeroLinea, const QString& mensaje) {
    // The message goes in last, so a "%1" inside it is left as it is.
    return QStringLiteral("Linea No %1: %2").arg(numeroLinea).arg(mensaje);
}

TResultadoLectura LlenarImportacion(datos::TClientDataSet& cds, const TContenidoImportacion& contenido,
                                    const TFormatosImportacion& formatos, int& numeroLinea,
                                    const TEventosLectura& eventos) {
    std::vector<datos::TField*> campos;
    // File columns are matched by position among the data fields only; a field of another kind
    // takes up no column.
    for (int i = 0; i < cds.FieldCount(); ++i)
        if (cds.Fields(i).FieldKind() == datos::fkData)
            campos.push_back(&cds.Fields(i));
    TResultadoLectura resultado;
    for (const TFilaImportacion& fila : contenido.Filas) {
        // Set before the row is touched, so that the checks and the Error event see the number of
        // this row.
        numeroLinea = fila.Linea;
        try {
            cds.Append();
            try {
                const qsizetype columnas = std::min<qsizetype>(fila.Celdas.size(), qsizetype(campos.size()));
                for (qsizetype c = 0; c < columnas; ++c) {
                    datos::TField& campo = *campos[size_t(c)];
                    // The cast needs the import types and the data set's field types to share
                    // their numeric values.
                    const QVariant valor = ConvertirCeldaImportacion(
                        fila.Celdas[c], static_cast<TTipoImportacion>(campo.DataType()), formatos);
                    // A cell without a value is skipped, so the field keeps what it got when the
                    // row was appended.
                    if (!valor.isValid())
                        continue;
                    try {
                        campo.SetValue(valor);
                    } catch (const datos::ErrorDatos& e) {
                        // Only a refused value is reworded with its field and cell; other data
                        // errors go on unchanged to the handlers below.
                        if (e.TipoError() != datos::ErrorDatos::Tipo::ValorNoValido)
                            throw;
                        throw ErrorValorImportacion(
                            QStringLiteral(" %1 (\"%2\")").arg(campo.FieldName(), fila.Celdas[c].toString()),
                            e.Mensaje());
                    }
                }
                cds.Post();
                ++resultado.Aceptadas;
            } catch (...) {
                // Runs for whatever was raised, so the half-filled row is gone before the error is
                // reported and the next Append starts from a clean state.
                cds.Cancel();
                throw;
            }
        } catch (const plataforma::Error& e) {
            ++resultado.Rechazadas;
            if (eventos.Error)
                eventos.Error(TextoErrorImportacion(e));
        } catch (const datos::Abortado&) {
            // A check that listed the row itself and stopped it without a message.
            ++resultado.Rechazadas;
        }
        numeroLinea = fila.Linea + 1;
        if (eventos.Avance)
            eventos.Avance(fila.Fin, contenido.Tamano);
    }
    numeroLinea = std::max(numeroLinea, contenido.Lineas + 1);
    // Reports the full size even when there were no rows or the last one ended before the end of
    // the file.
    if (eventos.Avance)
        eventos.Avance(contenido.Tamano, contenido.Tamano);
    return resultado;
}

// ---- What the derived screens share ----------------------------------------

void DefinirCamposImportacion(datos::TClientDataSet& cds, std::span<const TCampoImportacion> campos) {
    // The order of campos becomes the order of the fields, and so the order in which
    // LlenarImportacion expects the file's columns.
    for (const TCampoImportacion& c : campos) {
        datos::TField& campo =
            cds.AddField(QString::fromLatin1(c.Nombre), static_cast<datos::TFieldType>(c.Tipo), c.Tamano);
        if (c.Etiqueta)
            campo.SetDisplayLabel(QString::fromUtf8(c.Etiqueta));
        campo.SetRequired(c.Requerido);
        campo.SetVisible(!c.Oculto);
    }
}

// Each parameter is named after its column so that AsignarParametrosImportacion can bind it by
// that name.
QString ListaActualizacion(const QStringList& columnas) {
    QStringList partes;
    for (const QString& c : columnas)
        partes << c + QStringLiteral("=:") + c;
    return partes.join(u',');
}

void RechazarFila(const QString& mensaje, const QString& valor) { throw plataforma::Error(mensaje.arg(valor)); }

// With aceptadas "SN", "Si" passes and stays whole, while "s" is refused. The default is stored
// without being checked against aceptadas.
void ComprobarBandera(datos::TField& campo, const QString& aceptadas, const QString& defecto, const QString& mensaje) {
    const QString valor = campo.AsString();
    if (valor.isEmpty()) {
        if (!defecto.isEmpty())
            campo.SetAsString(defecto);
        return;
    }
    if (!aceptadas.contains(valor.at(0)))
        RechazarFila(mensaje, valor);
}

// "-.5" and "5." are numbers; "+", ".", "1.2.3", "1,5" and "1E3" are not. The decimal sign is '.'
// whatever separator the formats choose.
bool EsNumeroImportacion(const QString& texto) {
    const QString t = texto.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool digito = false, punto = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9')
            digito = true;
        else if (t[i] == u'.' && !punto)
            punto = true;
        else
            return false;
    }
    return digito;
}

// Nothing is trimmed, so " 12" fails, and only the characters 0 to 9 count, not the digits of
// other scripts.
bool SoloDigitosImportacion(const QString& texto) {
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

const QStringList& TiposProductoEstandar() {
    static const QStringList tipos = {QStringLiteral("999"), QStringLiteral("001"), QStringLiteral("010"),
                                      QStringLiteral("020")};
    return tipos;
}

// The codes are checked in the order of the table and the first bad one ends the check, so a row
// reports one wrong code at a time. An entry without a table is compared with the fixed list
// instead of being looked up.
void ComprobarCodigosEstandar(fb::Transaction& tr, datos::TDataSet& fila) {
    struct Codigo {
        const char* campo;
        const char* tabla;
        const char* columna;
        const char* mensaje;
    };
    // Each lookup's text is fixed here: only the value is bound.
    static constexpr Codigo kCodigos[] = {
        {"CODE_UNIT", "FEL_UNITS_QUANTITY", "FUQ_CODE_UNIT",
         "La Unidad de Medida Estándar no esta creada en la base de datos '%1'"},
        {"PRODUCT_TYPE", nullptr, nullptr, "El valor del campo Estándar para Facturación no es valido '%1'"},
        {"CODE_UNSPSC", "FEL_STANDARD_UNSPSC", "FSU_CODE_UNSPSC",
         "El Código Estándar UNSPSC no esta creado en la base de datos '%1'"},
        {"CODE_GTIN", "FEL_STANDARD_GTIN", "FSG_CODE_GTIN",
         "El Código Estándar GTIN no esta creado en la base de datos '%1'"},
        {"CODE_TARIFF_HEADING", "FEL_STANDARD_PARANCELARIAS", "FSP_CODE_PARANCEL",
         "El Código Partida Arancelaria no esta creado en la base de datos '%1'"},
    };
    for (const Codigo& c : kCodigos) {
        const QString valor = fila.FieldByName(QLatin1String(c.campo)).AsString();
        if (valor.isEmpty())
            continue;
        bool existe;
        if (!c.tabla) {
            existe = TiposProductoEstandar().contains(valor);
        } else {
            const QString columna = QLatin1String(c.columna);
            existe = fb::Contar(tr,
                                QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(c.tabla) +
                                    QStringLiteral(" WHERE ") + columna + QStringLiteral(" =:CODIGO"),
                                {{QStringLiteral("CODIGO"), valor}}) > 0;
        }
        if (!existe)
            RechazarFila(QString::fromUtf8(c.mensaje), valor);
    }
}

// Only dates are tested for null and can write NULL; the other types always send a value.
void AsignarParametroImportacion(fb::Param parametro, const datos::TField& campo) {
    switch (campo.DataType()) {
    case datos::ftSmallint:
    case datos::ftInteger:
    case datos::ftLargeint: parametro.SetInteger(campo.AsLargeInt()); break;
    case datos::ftFloat: parametro.SetMoneda(Moneda::DesdeDouble(campo.AsFloat())); break;
    case datos::ftCurrency: parametro.SetMoneda(campo.AsCurrency()); break;
    case datos::ftDate:
    case datos::ftDateTime:
        if (campo.IsNull())
            parametro.SetNull();
        else
            parametro.SetDateTime(campo.AsDateTime());
        break;
    default: parametro.SetString(campo.AsString()); break;
    }
}

// Binding goes by name, so the order of columnas does not matter, but each name must exist both in
// the row and in the statement.
void AsignarParametrosImportacion(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) {
    for (const QString& c : columnas)
        AsignarParametroImportacion(q.ParamByName(c), fila.FieldByName(c));
}

datos::TField& CampoFila(datos::TDataSet& fila, const char* nombre) { return fila.FieldByName(QLatin1String(nombre)); }
const datos::TField& CampoFila(const datos::TDataSet& fila, const char* nombre) {
    return fila.FieldByName(QLatin1String(nombre));
}
QString TextoFila(const datos::TDataSet& fila, const char* nombre) { return CampoFila(fila, nombre).AsString(); }

// The name in parametro must be the one the statement uses, without its colon.
bool HayFilas(fb::Transaction& tr, const QString& sql, const QString& parametro, const QVariant& valor) {
    return fb::Contar(tr, sql, {{parametro, valor}}) > 0;
}

QString SentenciaInsercionImportacion(const char* tabla, const QStringList& columnas) {
    QStringList parametros;
    for (const QString& c : columnas)
        parametros << u':' + c;
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(QLatin1String(tabla), columnas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
}

void NuevaFilaImportacion(datos::TDataSet& fila) { CampoFila(fila, "EXISTE").SetAsInteger(0); }

// ---- The rows of an import screen ---------------------------------------------------------------

TImportacionRegistros::~TImportacionRegistros() = default;

// Casillas() sets the order and acts as the filter: a ticked column it does not list is dropped.
// With Actualizar off the list is empty even if boxes are ticked.
QStringList TImportacionRegistros::ColumnasActualizacion() const {
    QStringList columnas;
    if (Opciones.Actualizar)
        for (const TCasillaActualizacion& c : Casillas())
            if (Opciones.Columnas.contains(QLatin1String(c.Columna)))
                columnas << QLatin1String(c.Columna);
    return columnas;
}

void TImportacionRegistros::AsignarFila(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) {
    AsignarParametrosImportacion(q, fila, columnas);
}

// Takes a snapshot of Opciones: later changes have no effect on the writing until this is called
// again. The SET text and the column list must come from the same call, since Actualizar binds the
// one with the other.
void TImportacionRegistros::PrepararEscritura() {
    columnas_ = ColumnasActualizacion();
    set_ = ListaActualizacion(columnas_);
    insercion_ = std::make_unique<fb::Query>(tr_.DB(), tr_, SentenciaInsercion());
    insercion_->Prepare();
}

// insercion_ doubles as the mark that the statements are ready, so the first write prepares them
// if nobody did before.
fb::Query& TImportacionRegistros::Insercion() {
    if (!insercion_)
        PrepararEscritura();
    return *insercion_;
}

// Ticked columns A and B give "UPDATE T SET A=:A,B=:B", a line break and then donde. True means
// that the statement ran, not that a row matched: the number of rows changed is not looked at.
bool TImportacionRegistros::Actualizar(const QString& tabla, const QString& donde, const QVariantMap& claves,
                                       const datos::TDataSet& fila) {
    if (!insercion_)
        PrepararEscritura();
    // An empty SET list would not be valid SQL; false lets the caller know that nothing was sent.
    if (set_.isEmpty())
        return false;
    fb::Query q(tr_.DB(), tr_, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + set_ + u'\n' + donde);
    // The key values are bound after the row's columns; a key parameter needs a name of its own
    // when its value differs from the column's new one.
    AsignarFila(q, fila, columnas_);
    q.Enlazar(claves);
    q.ExecQuery();
    return true;
}
