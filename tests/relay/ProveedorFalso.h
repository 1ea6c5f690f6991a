#pragma once
// The loopback fake of the provider for the relay's and the till's tests: a
// scripted TLS server (proveedor_falso.py) with the certificate made for this
// test run (tests/support/ServiciosPrueba.h). It serves the REST interface
// by path and the SOAP service by SOAPAction.
#include "tests/support/ServiciosPrueba.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace prueba {

struct RespuestaFalsa {
    int estado = 200;
    QByteArray cuerpo;
    int espera = 0;  // seconds the answer is held back
    // Header lines added to the answer ("Set-Cookie: a=1", "Location: ...";
    // a 302 without one goes to /otra).
    QStringList cabeceras = {};
};
// An answer of the SOAP mode (see proveedor_falso.py): a plain one, the
// operation's result text, an approval (with the returned file's Base64 text
// and Log entries Tipo, Codigo, Mensaje), the approval's answer cut off, a
// SOAP fault; with azar (a seed) an approval spoilt in a random third of the
// calls (refused, stalled http.espera seconds, or cut after approving).
struct RespuestaSoap {
    RespuestaFalsa http;
    QByteArray resultado;
    bool aprobar = false;
    QString archivo;
    std::vector<QStringList> registros;
    bool cortar = false;
    bool falla = false;
    int azar = -1;
};
// SOAP answers.
RespuestaSoap CrudoSoap(int estado, const QByteArray& cuerpo, int espera = 0);
RespuestaSoap ResultadoSoap(const QByteArray& texto);
RespuestaSoap AprobacionSoap(const QString& archivoBase64 = {}, const std::vector<QStringList>& registros = {});
RespuestaSoap AprobacionAlAzar(int semilla, int espera);

struct PeticionRecibida {
    QString metodo;
    QString ruta;
    QStringList cabeceras;  // raw header lines, as sent
    QByteArray cuerpo;
    // SOAP requests: the action, the operation, its parameters as text, and
    // the document of a first approval; of every approval its UUID and
    // whether its answer went out whole; what the random mode did to it
    // ("rechazo", "espera", "corte" or empty).
    QString accion;
    QString operacion;
    QMap<QString, QString> parametros;
    QString aprobacion;
    QString uuid;
    bool entregada = false;
    QString azar;
};

class ProveedorFalso {
public:
    // Answers per path (e.g. "/produccion/api/login/authenticate"); the
    // server runs from carpeta until the object goes.
    ProveedorFalso(const QString& carpeta, const QMap<QString, std::vector<RespuestaFalsa>>& guion);
    // Answers per SOAP action (namespace + operation); the server runs
    // until the object goes or the test program ends, or vida seconds when
    // vida is above 0.
    ProveedorFalso(const QString& carpeta, const QMap<QString, std::vector<RespuestaSoap>>& guion, int vida = 0);
    ~ProveedorFalso();

    QString Base(const QString& prefijo) const;  // https://127.0.0.1:<port>/<prefijo>
    std::vector<PeticionRecibida> Peticiones() const;
    QStringList Rutas() const;  // paths requested, in order
    // First approvals the fake gave the document.
    int Aprobaciones(const QString& documento) const;

private:
    QString carpeta_;
    int puerto_ = 0;
    std::unique_ptr<ServicioPrueba> servicio_;
};

// A zip archive holding one entry with the given name and content (deflated).
QByteArray ZipConEntrada(const QByteArray& nombre, const QByteArray& contenido);
// An empty zip archive.
QByteArray ZipVacio();
// Entries of a zip archive: name, compression method, content.
struct EntradaZip {
    QByteArray nombre;
    int metodo = 0;
    QByteArray contenido;
};
std::vector<EntradaZip> EntradasZip(const QByteArray& archivo);

QByteArray LeerBytes(const QString& ruta);
void EscribirBytes(const QString& ruta, const QByteArray& bytes);

}  // namespace prueba
