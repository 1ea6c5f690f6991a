// qvdb: creates the suite's databases for developers, the demo and the tests.
//   qvdb store PATH STORE [NAME [NIT [DV]]]
//   qvdb template PATH | qvdb common PATH | qvdb update PATH
// A plain PATH uses the embedded engine; host:path goes through that server
// as ISC_USER (default SYSDBA) with ISC_PASSWORD, the Firebird tools' own
// variables, so no password is ever on the command line.
#include "database/BasesDatos.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

int Uso() {
    std::fputs("Uso: qvdb store RUTA ALMACEN [NOMBRE [NIT [DV]]]\n"
               "     qvdb template RUTA\n"
               "     qvdb common RUTA\n"
               "     qvdb update RUTA\n"
               "RUTA sin servidor usa el motor embebido; servidor:ruta usa ese servidor con\n"
               "ISC_USER e ISC_PASSWORD.\n",
               stderr);
    return 2;
}

void Error(const QString& texto) { std::fprintf(stderr, "qvdb: %s\n", texto.toLocal8Bit().constData()); }

fb::Conexion Conexion(const QString& ruta) {
    fb::Conexion c;
    c.ruta = ruta;
    const QString usuario = qEnvironmentVariable("ISC_USER");
    if (!usuario.isEmpty())
        c.usuario = usuario;
    c.clave = qEnvironmentVariable("ISC_PASSWORD");
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 2)
        return Uso();
    const QString clase = args[0];
    const fb::Conexion conexion = Conexion(args[1]);
    try {
        if (clase == QLatin1String("store")) {
            if (args.size() < 3 || args.size() > 6)
                return Uso();
            basedatos::DatosAlmacen almacen;
            bool numero = false;
            almacen.codigo = args[2].toInt(&numero);
            if (!numero) {
                Error(QStringLiteral("el código del almacén debe ser un número entero: %1").arg(args[2]));
                return 2;
            }
            almacen.descripcion = args.value(3);
            almacen.identificacion = args.value(4);
            almacen.verificacion = args.value(5);
            basedatos::CrearBaseTienda(conexion, almacen);
        } else if (args.size() != 2) {
            return Uso();
        } else if (clase == QLatin1String("template")) {
            basedatos::CrearPlantillaCaja(conexion);
        } else if (clase == QLatin1String("common")) {
            basedatos::CrearBaseComun(conexion);
        } else if (clase == QLatin1String("update")) {
            basedatos::CrearBaseActualizacion(conexion);
        } else {
            return Uso();
        }
    } catch (const basedatos::ArchivoExistente& e) {
        Error(e.Mensaje());
        return 1;
    } catch (const fb::Error& e) {
        Error(QStringLiteral("no se pudo crear la base de datos %1:\n%2").arg(conexion.ruta, e.Mensaje()));
        return 1;
    }
    return 0;
}
