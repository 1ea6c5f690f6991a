/*
 * Holds an XML document as a tree of nodes, reads it from bytes and writes it back. Each node owns
 * its children and points back to its parent; the document owns a nameless element whose children
 * are the top-level nodes, among them comments and instructions beside the root. Loading walks the
 * reader's tokens with a pointer to the open element, and either completes or leaves the document
 * empty and throws. Saving gathers the text recursively and encodes it at the end in the declared
 * encoding. Loading or clearing destroys the old nodes, so pointers to them stop being valid.
 */
#include "platform/DocumentoXml.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace plataforma {

NodoXml::NodoXml(Clase clase, QString nombre, QString valor)
    : clase_(clase),
      nombre_(std::move(nombre)),
      valor_(std::move(valor)) {}

NodoXml::~NodoXml() {
    // Each node's children are moved to the list before it goes, so no
    // destructor below this one has any child left to destroy.
    std::vector<std::unique_ptr<NodoXml>> pendientes = std::move(hijos_);
    // Plain recursive destruction would use stack for each level of nesting; the list keeps the
    // depth constant however deep the tree is.
    while (!pendientes.empty()) {
        std::unique_ptr<NodoXml> nodo = std::move(pendientes.back());
        pendientes.pop_back();
        for (auto& h : nodo->hijos_)
            pendientes.push_back(std::move(h));
        // Leaves the node childless, so its own destructor ends at once.
        nodo->hijos_.clear();
    }
}

// Needed to tell a missing attribute from one with an empty value, since Atributo gives an empty
// text for both.
bool NodoXml::TieneAtributo(const QString& nombre) const {
    return std::any_of(atributos_.begin(), atributos_.end(), [&](const auto& a) { return a.first == nombre; });
}

QString NodoXml::Atributo(const QString& nombre) const {
    for (const auto& a : atributos_)
        if (a.first == nombre)
            return a.second;
    return {};
}

// An existing attribute keeps its place and a new one goes last, which is also the order in which
// they are written.
void NodoXml::FijarAtributo(const QString& nombre, const QString& valor) {
    for (auto& a : atributos_)
        if (a.first == nombre) {
            a.second = valor;
            return;
        }
    atributos_.emplace_back(nombre, valor);
}

bool NodoXml::QuitarAtributo(const QString& nombre) {
    for (size_t i = 0; i < atributos_.size(); ++i)
        if (atributos_[i].first == nombre) {
            // Returning right after the erase matters, because the positions that follow have
            // shifted.
            atributos_.erase(atributos_.begin() + qsizetype(i));
            return true;
        }
    return false;
}

// i must be from 0 to NumeroAtributos() - 1; it is not checked.
void NodoXml::QuitarAtributo(int i) { atributos_.erase(atributos_.begin() + i); }

// Looks at direct children only and compares the whole name, prefix included, as Cargar stores it.
NodoXml* NodoXml::PrimerHijo(const QString& nombre) const {
    for (const auto& h : hijos_)
        if (h->EsElemento() && h->nombre_ == nombre)
            return h.get();
    return nullptr;
}

int NodoXml::Posicion() const {
    if (!padre_)
        return -1;
    // Searches from the first sibling on every call, so the cost grows with the position.
    for (size_t i = 0; i < padre_->hijos_.size(); ++i)
        if (padre_->hijos_[i].get() == this)
            return int(i);
    return -1;
}

NodoXml* NodoXml::SiguienteHermano() const {
    if (!padre_)
        return nullptr;
    // Texts, comments and instructions between elements are passed over.
    for (int i = Posicion() + 1; i < padre_->NumeroHijos(); ++i)
        if (padre_->Hijo(i)->EsElemento())
            return padre_->Hijo(i);
    return nullptr;
}

// Joins the texts and CDATA of all levels in document order; comments and instructions add
// nothing. <a>1<b>2</b><!--x-->3</a> gives "123".
QString NodoXml::Texto() const {
    if (clase_ == Clase::Texto || clase_ == Clase::CDatos)
        return valor_;
    QString texto;
    if (clase_ == Clase::Elemento)
        for (const auto& h : hijos_)
            texto += h->Texto();
    return texto;
}

NodoXml* NodoXml::Insertar(int i, std::unique_ptr<NodoXml> hijo) {
    // A position outside the range goes to the nearest end: -1 inserts first, and 99 among 3
    // children inserts last.
    i = std::clamp(i, 0, NumeroHijos());
    hijo->padre_ = this;
    // Taken before the move, which leaves hijo empty. The tree owns the node from then on, and the
    // returned pointer is only for use.
    NodoXml* nodo = hijo.get();
    hijos_.insert(hijos_.begin() + i, std::move(hijo));
    return nodo;
}

NodoXml* NodoXml::AgregarElemento(const QString& nombre) {
    return Agregar(std::make_unique<NodoXml>(Clase::Elemento, nombre));
}

std::unique_ptr<NodoXml> NodoXml::Quitar(int i) {
    // at() throws std::out_of_range for a bad position, a negative one included, before anything
    // has changed.
    std::unique_ptr<NodoXml> hijo = std::move(hijos_.at(size_t(i)));
    hijos_.erase(hijos_.begin() + i);
    // The node now belongs to the caller; without a parent, Posicion gives -1 and SiguienteHermano
    // gives null.
    hijo->padre_ = nullptr;
    return hijo;
}

// Copies the whole subtree, one call per level. The copy shares no node with the original and
// belongs to the caller.
std::unique_ptr<NodoXml> NodoXml::Clonar() const {
    auto copia = std::make_unique<NodoXml>(clase_, nombre_, valor_);
    copia->atributos_ = atributos_;
    for (const auto& h : hijos_)
        copia->Agregar(h->Clonar());
    return copia;
}

// ---- The document -------------------------------------------------------------

DocumentoXml::DocumentoXml() : nodos_(std::make_unique<NodoXml>(NodoXml::Clase::Elemento)) {}

void DocumentoXml::Limpiar() {
    // Replacing the container destroys every node of the previous document.
    nodos_ = std::make_unique<NodoXml>(NodoXml::Clase::Elemento);
    declaracion_ = false;
    version_.clear();
    codificacion_.clear();
    independiente_.clear();
}

// Comments and instructions may stand before the root, so the first element is looked for. Null
// when the document is empty.
NodoXml* DocumentoXml::Raiz() const {
    for (int i = 0; i < nodos_->NumeroHijos(); ++i)
        if (nodos_->Hijo(i)->EsElemento())
            return nodos_->Hijo(i);
    return nullptr;
}

void DocumentoXml::FijarDeclaracion(const QString& version, const QString& codificacion, const QString& independiente) {
    declaracion_ = true;
    version_ = version;
    codificacion_ = codificacion;
    independiente_ = independiente;
}

namespace {

// The pseudo-attributes of the declaration, read from the text's first bytes
// (the declaration is ASCII in every encoding the suite reads).
void LeerDeclaracion(const QByteArray& texto, bool& hay, QString& version, QString& codificacion,
                     QString& independiente) {
    hay = false;
    qsizetype inicio = 0;
    // A UTF-8 byte order mark takes 3 bytes, and the declaration begins after it.
    if (texto.startsWith("\xEF\xBB\xBF"))
        inicio = 3;
    if (texto.mid(inicio, 5) != "<?xml")
        return;
    const qsizetype fin = texto.indexOf("?>", inicio);
    if (fin < 0)
        return;
    hay = true;
    const QString decl = QString::fromLatin1(texto.mid(inicio, fin - inicio));
    auto valor = [&decl](const char* nombre) {
        // Accepts either kind of quote. For version='1.0' group 2 takes no part and its start is
        // -1, so group 3 gives 1.0; testing the start and not the text lets an empty "" count as a
        // value.
        const QRegularExpression re(
            QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)')").arg(QLatin1String(nombre)));
        const QRegularExpressionMatch m = re.match(decl);
        if (!m.hasMatch())
            return QString();
        return m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
    };
    version = valor("version");
    codificacion = valor("encoding");
    independiente = valor("standalone");
}

}  // namespace

void DocumentoXml::Cargar(const QByteArray& texto) {
    // Runs before parsing, so the previous content is lost even when the new text turns out to be
    // invalid.
    Limpiar();
    bool hay = false;
    QString version, codificacion, independiente;
    LeerDeclaracion(texto, hay, version, codificacion, independiente);
    QXmlStreamReader lector(texto);
    // Names keep their prefix as written, such as a:b, and no namespace has to be resolved.
    lector.setNamespaceProcessing(false);
    NodoXml* actual = nodos_.get();
    int nivel = 0;
    while (!lector.atEnd()) {
        switch (lector.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Counts the open elements, the root being level 1. The check comes before the node is
            // made, and the raised error ends the loop, since atEnd() is then true.
            if (++nivel > kProfundidadMaximaXml) {
                lector.raiseError(
                    QStringLiteral("los elementos se anidan en más de %1 niveles").arg(kProfundidadMaximaXml));
                break;
            }
            auto nodo = std::make_unique<NodoXml>(NodoXml::Clase::Elemento, lector.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : lector.attributes())
                nodo->atributos_.emplace_back(a.qualifiedName().toString(), a.value().toString());
            // The added node becomes the open element, and what follows goes inside it until its
            // end tag.
            actual = actual->Agregar(std::move(nodo));
            break;
        }
        case QXmlStreamReader::EndElement:
            --nivel;
            // The reader has already matched the tags, so this goes no higher than the container.
            actual = actual->Padre();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is kept even when blank. Other text made only of whitespace is taken for
            // indentation and dropped, as is anything outside the root.
            if (lector.isCDATA())
                actual->Agregar(std::make_unique<NodoXml>(NodoXml::Clase::CDatos, QString(), lector.text().toString()));
            else if (!lector.isWhitespace() && actual != nodos_.get())
                actual->Agregar(std::make_unique<NodoXml>(NodoXml::Clase::Texto, QString(), lector.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            actual->Agregar(std::make_unique<NodoXml>(NodoXml::Clase::Comentario, QString(), lector.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            actual->Agregar(std::make_unique<NodoXml>(NodoXml::Clase::Instruccion,
                                                      lector.processingInstructionTarget().toString(),
                                                      lector.processingInstructionData().toString()));
            break;
        case QXmlStreamReader::DTD:
            // The reader would expand what the declaration defines: a text
            // that declares entities is refused, none is ever resolved.
            if (!lector.entityDeclarations().isEmpty())
                lector.raiseError(QStringLiteral("el texto declara entidades, que no se admiten"));
            break;
        case QXmlStreamReader::EntityReference:
            lector.raiseError(QStringLiteral("entidad no declarada &%1;").arg(lector.name().toString()));
            break;
        default: break;  // the declaration (read above), a DTD, the document's ends
        }
    }
    if (lector.hasError()) {
        const QString error = QStringLiteral("El texto XML no es válido (línea %1, columna %2): %3")
                                  .arg(lector.lineNumber())
                                  .arg(lector.columnNumber())
                                  .arg(lector.errorString());
        // Drops the half-built tree, so whoever catches the error finds an empty document.
        Limpiar();
        throw ErrorXml(error);
    }
    // Comes last, so the declaration is set only for a text that was read whole.
    if (hay)
        FijarDeclaracion(version, codificacion, independiente);
}

namespace {

// Builds the document's text in texto_. Nodo and Elemento call each other down the tree, one pair
// of calls per level, with nivel giving the depth for the indentation.
class Escritor {
public:
    Escritor(int sangria, bool latin1) : sangria_(sangria), latin1_(latin1) {}

    void Nodo(const NodoXml& n, int nivel) {
        switch (n.Tipo()) {
        case NodoXml::Clase::Elemento: Elemento(n, nivel); break;
        // Only texts and attribute values are escaped; CDATA, comments and instructions are
        // written as they are held.
        case NodoXml::Clase::Texto: Escapar(n.Valor(), false); break;
        case NodoXml::Clase::CDatos: texto_ += QStringLiteral("<![CDATA[") + n.Valor() + QStringLiteral("]]>"); break;
        case NodoXml::Clase::Comentario: texto_ += QStringLiteral("<!--") + n.Valor() + QStringLiteral("-->"); break;
        case NodoXml::Clase::Instruccion:
            texto_ += QStringLiteral("<?") + n.Nombre();
            if (!n.Valor().isEmpty())
                texto_ += u' ' + n.Valor();
            texto_ += QStringLiteral("?>");
            break;
        }
    }

    void Salto(int nivel) {
        // A negative sangria writes no breaks, 0 only the breaks, and 2 at level 3 puts 6 blanks.
        if (sangria_ < 0)
            return;
        texto_ += u'\n';
        texto_ += QString(nivel * sangria_, u' ');
    }

    QString texto_;

private:
    void Elemento(const NodoXml& e, int nivel) {
        texto_ += u'<' + e.Nombre();
        for (int i = 0; i < e.NumeroAtributos(); ++i) {
            texto_ += u' ' + e.NombreAtributo(i) + QStringLiteral("=\"");
            Escapar(e.ValorAtributo(i), true);
            texto_ += u'"';
        }
        if (e.NumeroHijos() == 0) {
            texto_ += QStringLiteral("/>");
            return;
        }
        texto_ += u'>';
        // One text or CDATA child is enough to write all the children without breaks, because
        // whitespace added beside it would become part of the content. <a>1<b/></a> stays on one
        // line.
        bool conTexto = false;
        for (int i = 0; i < e.NumeroHijos(); ++i) {
            const NodoXml::Clase c = e.Hijo(i)->Tipo();
            conTexto = conTexto || c == NodoXml::Clase::Texto || c == NodoXml::Clase::CDatos;
        }
        for (int i = 0; i < e.NumeroHijos(); ++i) {
            if (!conTexto)
                Salto(nivel + 1);
            Nodo(*e.Hijo(i), nivel + 1);
        }
        if (!conTexto)
            Salto(nivel);
        texto_ += QStringLiteral("</") + e.Nombre() + u'>';
    }

    void Escapar(const QString& valor, bool atributo) {
        for (qsizetype i = 0; i < valor.size(); ++i) {
            const QChar c = valor[i];
            switch (c.unicode()) {
            case u'&': texto_ += QStringLiteral("&amp;"); break;
            case u'<': texto_ += QStringLiteral("&lt;"); break;
            case u'>': texto_ += QStringLiteral("&gt;"); break;
            case u'"': texto_ += atributo ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
            // A parser turns a bare \r into \n, and in attributes it turns tabs and line breaks
            // into blanks; as references they come back unchanged.
            case u'\r': texto_ += QStringLiteral("&#13;"); break;
            case u'\t': texto_ += atributo ? QStringLiteral("&#9;") : QStringLiteral("\t"); break;
            case u'\n': texto_ += atributo ? QStringLiteral("&#10;") : QStringLiteral("\n"); break;
            default:
                // Latin-1 ends at 0xFF, so what lies beyond goes out as a numeric reference: €
                // becomes &#8364;. A surrogate pair is one character and gives one reference:
                // U+1F600 becomes &#128512;, and ++i skips its second half.
                if (latin1_ && c.isHighSurrogate() && i + 1 < valor.size() && valor[i + 1].isLowSurrogate()) {
                    texto_ += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, valor[i + 1]));
                    ++i;
                } else if (latin1_ && c.unicode() > 0xFF)
                    texto_ += QStringLiteral("&#%1;").arg(c.unicode());
                else
                    texto_ += c;
            }
        }
    }

    int sangria_;
    bool latin1_;
};

}  // namespace

QByteArray DocumentoXml::Guardar(int sangria) const {
    // UTF-8 applies when no encoding is declared. A name Qt does not know gives no value, and the
    // call throws before any text is built.
    std::optional<QStringConverter::Encoding> codificacion = QStringConverter::Utf8;
    if (!codificacion_.isEmpty())
        codificacion = QStringConverter::encodingForName(codificacion_.toLatin1().constData());
    if (!codificacion)
        throw ErrorXml(QStringLiteral("La codificación %1 del documento XML no se puede escribir.").arg(codificacion_));
    // Only Latin-1 asks for numeric references here; with other encodings the characters are
    // written as they are.
    Escritor e(sangria, *codificacion == QStringConverter::Latin1);
    if (declaracion_) {
        e.texto_ += QStringLiteral("<?xml version=\"%1\"").arg(version_.isEmpty() ? QStringLiteral("1.0") : version_);
        if (!codificacion_.isEmpty())
            e.texto_ += QStringLiteral(" encoding=\"%1\"").arg(codificacion_);
        if (!independiente_.isEmpty())
            e.texto_ += QStringLiteral(" standalone=\"%1\"").arg(independiente_);
        e.texto_ += QStringLiteral("?>\n");
    }
    for (int i = 0; i < nodos_->NumeroHijos(); ++i) {
        e.Nodo(*nodos_->Hijo(i), 0);
        // With indentation each top-level node ends its line; without it only the last does, so
        // the text still ends in a line break.
        if (sangria >= 0 || i + 1 == nodos_->NumeroHijos())
            e.texto_ += u'\n';
    }
    QStringEncoder codificador(*codificacion);
    return codificador.encode(e.texto_);
}

void DocumentoXml::GuardarArchivo(const QString& ruta, int sangria) const {
    // The text is complete before the file is opened, so an encoding error leaves the disk
    // untouched.
    const QByteArray texto = Guardar(sangria);
    // QSaveFile writes to a temporary file and puts it in place on commit; if a step fails, the
    // earlier file stays as it was.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit())
        throw ErrorXml(QStringLiteral("No fue posible escribir el archivo %1: %2").arg(ruta, f.errorString()));
}

// Builds every node anew from the written text, so pointers taken before the call no longer hold.
void DocumentoXml::Reindentar(int sangria) { Cargar(Guardar(sangria)); }

}  // namespace plataforma
