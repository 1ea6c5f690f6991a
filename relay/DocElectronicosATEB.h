#pragma once
// Document sending (-timbrar): one prepared XML document, with its optional
// companion .json, goes to GeneraFE at the test base address; the outcome is
// coded in <folder><reference>.rta with the keys qvCodigo and qvDescripcion.
#include <QString>

#include <utility>
#include <vector>

class TFormaProceso;

// The request as given on the command line.
struct TSolicitud {
    QString Ruta;
    QString Documento;
    QString EmpresaId;
    QString Usuario;
    QString Clave;
};

class TDocElectronicosATEB {
public:
    TDocElectronicosATEB(const TSolicitud& pSolicitud, TFormaProceso& pForma, bool pRadicar);

    // Sends the document and writes the answer file; raises ErrorRelay when the
    // provider cannot be reached, its answer is not what the relay reads, or a
    // file cannot be written (then no answer file is written). A login that
    // could not reach the provider writes "A-001" with the failure's text and
    // raises ErrorSinAviso.
    void Ejecutar();

private:
    QString getToken();
    QString getJsonEnvio();
    QString getArchivoZip(const QString& pArchivo);
    bool ProcesarRespuesta(const QString& pRespuesta);
    void AddRespuesta(const QString& pCodigo, const QString& pDescripcion, bool pEsArray = false);
    void MostrarPaso(int pPaso);
    void EscribirRespuesta();
    QString Archivo(const QString& extension) const;

    TFormaProceso& FForma;
    int FPasos;
    QString FMensaje;
    TSolicitud FSolicitud;
    QString FReferencia;
    // Members as JSON texts in the order added: the answer file repeats
    // qvCodigo and qvDescripcion when an answer is both stamped and refused.
    std::vector<std::pair<QString, QString>> FJsonRespuesta;
    bool FRadicar;
};
