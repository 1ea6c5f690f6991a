#pragma once
// The suite's XML document object: load a text, walk and change its nodes
// (find children and attributes, add, insert, delete and clone nodes) and
// write it back in the encoding its declaration names. Attributes keep the
// order the text gives them, which the e-invoice engine relies on (it fills
// them by position), and the declaration is written back as it was read
// (version, encoding, standalone).
//
// Loading drops the whitespace-only text between elements; writing with an
// indent puts every child of an element that holds no text on a line of its
// own. A character the document's encoding cannot hold is written as a
// character reference. Document type declarations are skipped, never
// resolved: a text whose declaration defines entities is not loaded, and an
// entity it does not define is an error.
#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace plataforma {

// A text that is not well-formed XML, an encoding the suite cannot write,
// a file that cannot be written.
class ErrorXml : public Error {
public:
    using Error::Error;
};

class NodoXml {
public:
    enum class Clase { Elemento, Texto, CDatos, Comentario, Instruccion };

    explicit NodoXml(Clase clase, QString nombre = {}, QString valor = {});
    // Takes the subtree apart without recursion, however deep it is.
    ~NodoXml();
    NodoXml(const NodoXml&) = delete;
    NodoXml& operator=(const NodoXml&) = delete;

    Clase Tipo() const { return clase_; }
    bool EsElemento() const { return clase_ == Clase::Elemento; }
    // An element's name or an instruction's target.
    const QString& Nombre() const { return nombre_; }
    // The text of a text, CDATA or comment node, an instruction's data.
    const QString& Valor() const { return valor_; }
    void FijarValor(const QString& valor) { valor_ = valor; }

    // Attributes by position (from 0, in document order).
    int NumeroAtributos() const { return int(atributos_.size()); }
    const QString& NombreAtributo(int i) const { return atributos_.at(size_t(i)).first; }
    const QString& ValorAtributo(int i) const { return atributos_.at(size_t(i)).second; }
    void FijarValorAtributo(int i, const QString& valor) { atributos_.at(size_t(i)).second = valor; }
    // Attributes by name: empty text when absent; a new name goes last.
    bool TieneAtributo(const QString& nombre) const;
    QString Atributo(const QString& nombre) const;
    void FijarAtributo(const QString& nombre, const QString& valor);
    // False when the element had no such attribute.
    bool QuitarAtributo(const QString& nombre);
    void QuitarAtributo(int i);

    // Children by position (every kind of node counts).
    int NumeroHijos() const { return int(hijos_.size()); }
    NodoXml* Hijo(int i) const { return hijos_.at(size_t(i)).get(); }
    NodoXml* Padre() const { return padre_; }
    // The first child element of that name; nullptr when none.
    NodoXml* PrimerHijo(const QString& nombre) const;
    // The next element after this one under the same parent; nullptr when none.
    NodoXml* SiguienteHermano() const;
    // Position among the parent's children; -1 without a parent.
    int Posicion() const;
    // The text and CDATA under the node, in document order.
    QString Texto() const;

    // Puts the node at position i (clamped to 0..NumeroHijos()) and returns it.
    NodoXml* Insertar(int i, std::unique_ptr<NodoXml> hijo);
    NodoXml* Agregar(std::unique_ptr<NodoXml> hijo) { return Insertar(NumeroHijos(), std::move(hijo)); }
    NodoXml* AgregarElemento(const QString& nombre);
    // Takes child i out of the tree and hands it over.
    std::unique_ptr<NodoXml> Quitar(int i);
    void Eliminar(int i) { Quitar(i); }
    // A deep copy without a parent.
    std::unique_ptr<NodoXml> Clonar() const;

private:
    friend class DocumentoXml;
    Clase clase_;
    QString nombre_;
    QString valor_;
    std::vector<std::pair<QString, QString>> atributos_;
    std::vector<std::unique_ptr<NodoXml>> hijos_;
    NodoXml* padre_ = nullptr;
};

// The deepest nesting of elements a text may have to be loaded; the
// documents the suite reads and writes stay far below it.
inline constexpr int kProfundidadMaximaXml = 256;

class DocumentoXml {
public:
    DocumentoXml();

    // Replaces the content by the parsed text (its declaration gives the
    // encoding; none means UTF-8). Raises ErrorXml, leaving the document
    // empty, for a text that is not well-formed or nests its elements
    // deeper than kProfundidadMaximaXml.
    void Cargar(const QByteArray& texto);
    // Empties the document (no declaration, no element).
    void Limpiar();
    // The document holds an element.
    bool Activo() const { return Raiz() != nullptr; }
    // The document element; nullptr when empty.
    NodoXml* Raiz() const;
    // The nodes of the document: comments and instructions around the
    // document element, and the element.
    NodoXml& Nodos() { return *nodos_; }

    // The declaration as read (empty parts were absent).
    bool TieneDeclaracion() const { return declaracion_; }
    const QString& Version() const { return version_; }
    const QString& Codificacion() const { return codificacion_; }
    const QString& Independiente() const { return independiente_; }
    void FijarDeclaracion(const QString& version, const QString& codificacion, const QString& independiente = {});

    // The text in the declared encoding; sangria spaces per level, or none
    // (and no line breaks but the one after the declaration) when negative.
    // Raises ErrorXml for an encoding the suite cannot write.
    QByteArray Guardar(int sangria = 2) const;
    // The same into a file, written whole or not at all; raises ErrorXml.
    void GuardarArchivo(const QString& ruta, int sangria = 2) const;
    // Writes the text out indented and loads it again.
    void Reindentar(int sangria = 2);

private:
    std::unique_ptr<NodoXml> nodos_;
    bool declaracion_ = false;
    QString version_;
    QString codificacion_;
    QString independiente_;
};

}  // namespace plataforma
