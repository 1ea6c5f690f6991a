#include "backoffice/interchange/Importacion.h"

namespace {

// A value a field refused while a row was filled: Resto() names the field
// and the value.
class ErrorValorImportacion : public datos::ErrorDatos {
public:
    ErrorValorImportacion(const QString& resto, const QString& mensaje)
        : datos::ErrorDatos(Tipo::ValorNoValido, mensaje),
          resto_(resto) {}
    const QString& Resto() const { return resto_; }

private:
    QString resto_;
};

const QString kIntoType = QStringLiteral(" into type ");
const QString kAUnTipo = QStringLiteral(" a un tipo ");

}  // namespace

QString TextoErrorImportacion(const plataforma::Error& error) {
    QString texto;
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
    return QStringLiteral("Linea No %1: %2").arg(numeroLinea).arg(mensaje);
}

TResultadoLectura LlenarImportacion(datos::TClientDataSet& cds, const TContenidoImportacion& contenido,
                                    const TFormatosImportacion& formatos, int& numeroLinea,
                                    const TEventosLectura& eventos) {
    std::vector<datos::TField*> campos;
    for (int i = 0; i < cds.FieldCount(); ++i)
        if (cds.Fields(i).FieldKind() == datos::fkData)
            campos.push_back(&cds.Fields(i));
    TResultadoLectura resultado;
    for (const TFilaImportacion& fila : contenido.Filas) {
        numeroLinea = fila.Linea;
        try {
            cds.Append();
            try {
                const qsizetype columnas = std::min<qsizetype>(fila.Celdas.size(), qsizetype(campos.size()));
                for (qsizetype c = 0; c < columnas; ++c) {
                    datos::TField& campo = *campos[size_t(c)];
                    const QVariant valor = ConvertirCeldaImportacion(
                        fila.Celdas[c], static_cast<TTipoImportacion>(campo.DataType()), formatos);
                    if (!valor.isValid())
                        continue;
                    try {
                        campo.SetValue(valor);
                    } catch (const datos::ErrorDatos& e) {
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
    if (eventos.Avance)
        eventos.Avance(contenido.Tamano, contenido.Tamano);
    return resultado;
}
