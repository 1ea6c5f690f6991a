/*
 * Holds the fixed table of document classes and the rules that depend on a class letter. Both the
 * key filter and the normalisation rest on ClaseAlfanumerica, so a class moved to or from the
 * letter-bearing group changes typing and storage together.
 */
#include "common/caja/ReglasClientes.h"

namespace {

constexpr std::array<TClaseDocumento, 12> kClases = {{
    {u'R', "Registro civil"},
    {u'T', "Tarjeta de identidad"},
    {u'C', "Cédula de ciudadanía"},
    {u'E', "Tarjeta de extranjería"},
    {u'X', "Cédula de extranjería"},
    {u'N', "NIT"},
    {u'P', "Pasaporte"},
    {u'F', "Documento de identificación extranjero"},
    {u'V', "PEP"},
    {u'S', "NIT de otro país"},
    {u'U', "NUIP"},
    {u'W', "PPT (Permiso Protección Temporal)"},
}};

}  // namespace

const std::array<TClaseDocumento, 12>& ClasesDocumento() { return kClases; }

int PosicionClaseDocumento(QChar letra) {
    for (size_t i = 0; i < kClases.size(); ++i)
        if (kClases[i].Letra == letra)
            return int(i);
    return -1;
}

bool ClaseAlfanumerica(QChar clase) { return clase == u'P' || clase == u'F' || clase == u'S'; }

bool CaracterIdentificacionPermitido(QChar clase, QChar caracter) {
    if (caracter >= u'0' && caracter <= u'9')
        return true;
    // Plain ASCII ranges, so "ñ" or an accented letter is refused even under P, F or S.
    const bool letra = (caracter >= u'A' && caracter <= u'Z') || (caracter >= u'a' && caracter <= u'z');
    return letra && ClaseAlfanumerica(clase);
}

QString NormalizarIdentificacion(const QString& identificacion, QChar clase) {
    // Without a class there is no rule to apply, so the text passes unchanged. Under N,
    // "900.123-4" becomes "9001234"; under P it keeps its dots and dash.
    if (clase.isNull() || ClaseAlfanumerica(clase))
        return identificacion;
    QString digitos;
    for (QChar c : identificacion)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    return digitos;
}

bool ClaseConsultaDian(QChar clase) { return clase == u'C' || clase == u'N'; }

QString NombreFotoCliente(const QString& identificacion) {
    return QStringLiteral("FC") + identificacion + QStringLiteral(".jpg");
}
