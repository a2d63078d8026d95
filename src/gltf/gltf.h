// The glTF 2.0 writer: a sink that collects the whole scene (nodes, meshes,
// materials, textures, lights, the camera and the spin animations) and, at the
// end of the run, writes it as one binary .glb file or as .gltf with its .bin.
// Unlike the VRML writer it needs the whole scene first, so it allocates, in
// growing arrays that the drawing's capacities bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/scene.h"

// A point or direction in glTF's frame: metres, right-handed, +Y up.
struct Vec3 {
  double x, y, z;
};

// A rotation as a unit quaternion (x, y, z, w), as glTF stores it.
struct Quaternion {
  double x, y, z, w;
};

// One draw call: the triangles (or lines) of one material in one node.
struct GltfPrimitive {
  int material;
  bool lines;                   // LINES; otherwise TRIANGLES
  std::vector<float> position;  // x, y, z per vertex
  std::vector<float> normal;    // per vertex, triangles only
  std::vector<float> uv;        // per vertex, textured materials only
  std::vector<uint32_t> index;
};

struct GltfNode {
  std::string name;  // UTF-8
  int parent;        // -1 at the top of the scene
  Vec3 translation;
  Quaternion rotation;
  std::vector<int> primitives;  // indexes into the document's primitives; one mesh
  int sharesMeshOf = -1;        // the node whose mesh this one shows, -1 for its own
  int light;                    // -1 for none
  bool camera;
  // Extras: a text item's text, height and font, or a layer's link.
  std::string extraText, extraLink, extraLinkText;
  double textHeight;
  int textFont;  // 0 when the node is no text
  bool group;    // a group's node, whose extras give its level
  double level;
  int layer;  // a layer's number (0 to 15) in its group, -1 for other nodes
};

// An image of a texture, ready to embed: PNG or JPEG bytes.
struct GltfImage {
  std::string name;  // the file name, as the configuration gives it (Shift_JIS)
  bool readable;
  std::string mimeType;
  std::vector<unsigned char> bytes;
  FileIdentity identity;  // of the file it was read from
};

// A texture image file as read for a run: found by its identity, so that
// every spelling of one file reads and decodes it once.
struct GltfTextureFile {
  FileIdentity identity;
  bool readable;
  std::string cause;  // why it is not, as a warning says it
  std::string mimeType;
  std::vector<unsigned char> bytes;
};

// The texture files of a run, which its documents (the glTF file's, the
// page's) share.
struct GltfTextureFiles {
  std::vector<GltfTextureFile> files;
};

struct GltfMaterial {
  std::string name;     // UTF-8: the layer that sent it first
  SceneMaterial scene;  // the colour, intensity, transparency and emissive flag
  std::string texture;  // the image's file name, "" for none
  int image;            // -1 when untextured or the image cannot be read
};

struct GltfLight {
  SceneLight scene;
  int node;
};

struct GltfSpin {
  int node;
  Vec3 axis;       // unit length, glTF frame
  double period;   // seconds for one whole turn
  bool clockwise;  // the turn is negative about the axis
};

// A sphere, cylinder or cone whose mesh later shapes of its look share: the
// shape standing at the origin unturned, its material, and the node that holds the mesh.
struct GltfSharedShape {
  ScenePrimitive look;
  int material;
  int node;
};

// The triangles of a faceted solid that later copies of it, moved but
// otherwise the same, may show: its own copy of them, and where they lie in
// the file, in its layer's primitive until a copy shares them, then in a mesh
// of its own that the node holds.
struct GltfFaceSet {
  int material;
  int parent;                      // the layer's node
  int primitive;                   // the primitive that holds its triangles
  int node;                        // the node of its own mesh, -1 while it has none
  size_t firstVertex, firstIndex;  // where they start in the primitive
  std::vector<float> position, normal, uv;
  std::vector<uint32_t> index;  // from its own first vertex
};

// A solid of fewer triangles than this stays in its layer's mesh: a copy saves
// about 30 bytes a triangle (two vertices of 12 bytes and 6 of indexes), and
// sharing costs a node of about 100 bytes for each copy and a mesh, node,
// accessors and views of about 600 for the first, so from 24 triangles (a
// solid of 12 facets) its first copy already pays.
constexpr size_t SharedFaceSetTriangles = 24;

// Everything the run has sent so far, and where the next record goes.
struct GltfDocument {
  int handedness;       // -1 with /L: heights were mirrored and are turned back
  std::string version;  // the converter's version text, for the file's generator
  // What the user should know of the file (a texture that cannot be read),
  // one line each; the run shows them, the document never prints.
  std::vector<std::string> warnings;
  // Where texture names are looked up, as a VRML viewer looks them up beside
  // the VRML file: its folder with a "/", or "" for the working folder.
  std::string imageFolder;
  // The folders (full paths, each with a "/") inside which, or below, texture
  // images are embedded; none means the working folder alone.
  std::vector<std::string> textureFolders;
  // The run's texture files, shared with its other documents; nullptr for
  // the document's own.
  GltfTextureFiles* textureFiles;
  GltfTextureFiles ownTextureFiles;
  // Every texture name asked for, and its image (-1 when it cannot be embedded).
  std::vector<std::pair<std::string, int>> imageNames;
  std::vector<GltfNode> nodes;
  std::vector<GltfPrimitive> primitives;
  std::vector<GltfMaterial> materials;
  std::vector<GltfImage> images;
  std::vector<GltfLight> lights;
  std::vector<GltfSpin> spins;
  std::vector<GltfSharedShape> sharedShapes;
  std::vector<GltfFaceSet> faceSets;
  // The solid being sent: its layer's node, and the sizes of that node's
  // primitives (vertices, indexes) when it began; node -1 outside a solid.
  int faceSetNode = -1;
  std::vector<std::pair<size_t, size_t>> faceSetSizes;

  bool hasBackground;
  SceneBackground background;
  std::string backgroundImage;
  SceneAmbient ambient;
  bool hasCamera;
  SceneCamera camera;

  // The box of all geometry, glTF frame; empty while minimum > maximum.
  Vec3 minimum, maximum;

  // Where the records go: the current group and layer nodes, the material sent last.
  int groupNode, layerNode;
  int material;
  std::vector<Point3> linePoints;  // the open line set's points

  std::vector<double> facePoints;   // the face being added, TessStride values a point
  std::vector<int64_t> faceVertex;  // its points' vertexes in the primitive, -1 for none
  std::vector<int> faceCorners;     // its corners: its points less those on straight edges
  std::vector<double> faceKept;     // the corners' points
  void* tessellator;                // the polygon tessellator, made on first use
  std::vector<double> tessPoints;
  std::vector<uint32_t> tessTriangles;
  bool tessFailed;
};

// An empty document; the tessellator is made on first use and freed by closeGltfDocument.
void openGltfDocument(GltfDocument& document);
void closeGltfDocument(GltfDocument& document);
// The sink that fills the document.
SceneSink gltfSink(GltfDocument& document);
// A file of the glTF output and its bytes.
struct GltfFile {
  std::string path;
  std::string bytes;
};
// The files of the document for the given path: for a name ending in .gltf the
// JSON form, after the .bin and the images beside it that it refers to, each
// named by its stem, "-" and sixteen hexadecimal digits of its bytes; for any
// other name the binary form alone. False when they cannot be made.
bool gltfFiles(GltfDocument& document, const char* path, std::vector<GltfFile>& files);
// The buffer and image files beside the .gltf file at path (an old one, about
// to be replaced) that this writer gave it, added to names with path's folder;
// nothing for another name or a file that cannot be read.
void gltfOldSideFiles(const char* path, std::vector<std::string>& names);
// Writes the files of gltfFiles straight to their names (the converter writes
// them through temporary files of its own); false when one cannot be written.
bool writeGltfFile(GltfDocument& document, const char* path);
// The compressed form of a .glb: the meshes' vertices and indices through the
// mesh codec (EXT_meshopt_compression, which a reader must then know), the
// positions rounded to within a quarter millimetre first. "" when the bytes
// are no .glb that this writer made; the bytes as they are in a build
// without the codec.
std::string compressedGlb(const std::string& glb);
// The glTF file name that goes with the VRML file name: .glb in place of its extension.
std::string gltfNameFor(const char* vrmlName);

// A node of the document under parent (-1 for the top of the scene), unturned,
// of no light and no layer; its index.
int addNode(GltfDocument& d, int parent, std::string name);

// Coordinates: the scene's (x, y, z), z up, become glTF's (x, z, -y), +Y up;
// with /L the mirrored heights are turned back first.
Vec3 gltfPoint(const GltfDocument& document, const Point3& p);
Vec3 gltfDirection(const GltfDocument& document, double x, double y, double z);
Quaternion axisAngle(Vec3 axis, double angle);
Quaternion multiply(const Quaternion& a, const Quaternion& b);
Vec3 rotate(const Quaternion& q, const Vec3& v);
// The rotation that turns the local -Z axis to forward and +Y as near to up as it can.
Quaternion lookRotation(Vec3 forward, Vec3 up);
Vec3 cross(const Vec3& a, const Vec3& b);
double dot(const Vec3& a, const Vec3& b);
double length(const Vec3& v);
Vec3 normalised(const Vec3& v);

// Triangles of a flat polygon loop of n points (x, y, z, u, v each) seen from the
// side of normal, counterclockwise there, in document.tessTriangles: concave loops
// stay concave, collinear points do no harm. Indexes from n on name points that
// the tessellator added where edges cross; they follow the n points in
// document.tessPoints. False when the tessellator refused the loop.
constexpr int TessStride = 5;
bool tessellatePolygon(GltfDocument& document, const double* points, int n, const Vec3& normal);

// The geometry of the records, added to a node's primitive of the given material.
void addFaceTriangles(GltfDocument& document, int node, int material, const SceneFace& face);
void addShapeMesh(GltfDocument& document, int node, int material, const ScenePrimitive& shape);
void addLineSegment(GltfDocument& document, int node, int material, const Point3& a,
                    const Point3& b);
// A faceted solid's faces: begun for the given layer node, and ended, when the
// triangles added since either stay where they are or, when an earlier solid
// of at least SharedFaceSetTriangles triangles had the same ones moved by an
// offset that single precision keeps exact, become a node that shows that
// solid's mesh, moved by the offset.
void beginGltfFaceSet(GltfDocument& document, int node);
void endGltfFaceSet(GltfDocument& document);
// A sphere, cylinder or cone as a node of its own below parent, showing the
// mesh of the first shape of the same look and material, made when it is new.
void placeSharedShape(GltfDocument& document, int parent, int material,
                      const ScenePrimitive& shape);

// The document's material for a scene material, made when it is new: one per distinct look.
int findMaterial(GltfDocument& document, const SceneMaterial& material);
// The image of a texture file, read (and turned into PNG when needed) once per
// file, whatever name reaches it; only a regular file inside the document's
// texture folders, of at most TextureSideLimit pixels a side;
// -1 with a warning in the document's warnings when it cannot be read.
int findImage(GltfDocument& document, const char* name);
// The texture file at path, read and decoded once for the run: its entry in
// the document's texture files (which may say it is not readable, and why),
// or -1 with the cause when it is not read at all.
int readTextureFile(GltfDocument& document, const std::string& path, std::string& cause);
// The document's texture files: the run's, or its own.
GltfTextureFiles& textureFilesOf(GltfDocument& document);
// Viewers take textures up to this many pixels a side; a larger image (a
// small file can hold a huge one) is refused before it is decoded.
constexpr int TextureSideLimit = 8192;
// No texture of a drawing comes near this; a larger file is taken as no image.
constexpr long TextureFileLimit = 256L * 1024 * 1024;
// PNG and JPEG pass as they are; another format a decoder knows becomes PNG.
bool imageForGltf(const std::vector<unsigned char>& file, std::string& mimeType,
                  std::vector<unsigned char>& bytes);

// Shift_JIS text as UTF-8, as glTF's strings must be; a byte that is no
// Shift_JIS character becomes U+FFFD.
std::string utf8FromShiftJis(const char* text);

// Light intensity: the VRML intensity (0..1) of a light that does not fade,
// as glTF's physical units, so that a surface facing the light at distance
// metres is lit as in the VRML scene.
double gltfLightIntensity(const SceneLight& light, double distance);
// Seconds of one whole turn of a spin of angle radians each frame.
double spinPeriod(double angle);
