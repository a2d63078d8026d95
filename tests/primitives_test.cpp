// Face sets from the face buffer, and spheres, cylinders and cones with their
// rotations, definitions and uses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>

#include "fixture.h"

namespace {

// Fills the vertices and the count only. The plane is separate state, so a test that emits the
// face calls computeFacePlane as well, with points of the same face. The list must fit the face
// buffer.
void fillFace(Run& run, std::initializer_list<std::array<float, 3>> vertices) {
  int i = 0;
  for (const auto& p : vertices) {
    run.work.face.vertex[i].x = p[0];
    run.work.face.vertex[i].y = p[1];
    run.work.face.vertex[i].z = p[2];
    ++i;
  }
  run.work.face.count = i;
}

// Angles of the next sphere, cylinder or cone, in radians.
struct Turns {
  // The first two are written as rotations about z and x inside the shape's definition; placement
  // goes into the Transform around its use.
  float turn, tilt, placement;
};

// Emits one sphere through the same layer build as a drawing's shapes, with the run's current
// attributes and colour. The centre is passed in as given and is not worked out from z1 and z2, so
// callers keep cz halfway between the two.
void writeSphere(Run& run, float rx, float ry, float z1, float z2, float cx, float cy, float cz,
                 Turns t = {0, 0, 0}) {
  takeOptions(run);
  LayerBuild b = layerBuild(run, currentAt(run), SecondPass);
  emitPrimitive(b, {SpherePrimitive, t.turn, t.tilt, t.placement, rx, ry, z1, z2, {cx, cy, cz}},
                run.drawing.current.colour);
}

// The order of z1 and z2 matters for a cone: z1 above z2 makes it stand downwards. For a cylinder
// they give just the height.
void writeCylinderOrCone(Run& run, PrimitiveKind kind, float rx, float ry, float z1, float z2,
                         float cx, float cy, float cz, Turns t = {0, 0, 0}) {
  takeOptions(run);
  LayerBuild b = layerBuild(run, currentAt(run), SecondPass);
  emitPrimitive(b, {kind, t.turn, t.tilt, t.placement, rx, ry, z1, z2, {cx, cy, cz}},
                run.drawing.current.colour);
}

// A material record whose tiles are 1 by 1, so that the repeat pair is the spans.
void tileByOne(Run& run) {
  // Selecting record 0 by hand lasts only while no new material is looked up, so the caller uses
  // keepMaterial first.
  run.drawing.config.count = 1;
  run.drawing.config.record[0].tileWidth = 1.0f;
  run.drawing.config.record[0].tileHeight = 1.0f;
  run.scene.materialRecord = 0;
}

// The three points are written twice, and the second index line runs through the copy backwards,
// 5, 4, 3, which turns that face the other way. The last index line ends in a blank where the
// others have a comma.
TEST(FaceSet, TriangleIsWrittenFromBothSides) {
  auto run = freshRun();
  // Keeps the material block out of the output, which therefore begins at Coordinate3.
  keepMaterial(*run);
  fillFace(*run, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}});
  computeFacePlane(run->work.plane, {0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f});
  emitFace(*run);
  EXPECT_EQ(outputOf(*run), crlf("\tCoordinate3 {\n\t\tpoint [\n"
                                 "\t\t\t0.000000 0.000000 0.000000,\n"
                                 "\t\t\t1.000000 0.000000 0.000000,\n"
                                 "\t\t\t0.000000 1.000000 0.500000,\n"
                                 "\t\t\t0.000000 0.000000 0.000000,\n"
                                 "\t\t\t1.000000 0.000000 0.000000,\n"
                                 "\t\t\t0.000000 1.000000 0.500000,\n"
                                 "\t\t\t]\n\t\t}\n"
                                 "\tIndexedFaceSet {\n\t\tcoordIndex [\n"
                                 "\t\t\t0, 1, 2, -1,\n"
                                 "\t\t\t5, 4, 3, -1 \n"
                                 "\t\t\t]\n"
                                 "\t\t} \n"));
}

// For n = 4 vertices the back face counts down from 2n - 1 = 7 to 4. The texture coordinates are
// not doubled, so its texture indices run 3, 2, 1, 0 and give each back corner the same texture
// point as its front corner.
TEST(FaceSet, QuadIndexLinesWithAndWithoutTexture) {
  auto run = freshRun();
  keepMaterial(*run);
  fillFace(*run, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}});
  computeFacePlane(run->work.plane, {0, 0, 0}, {4, 0, 0}, {4, 2, 0});
  emitFace(*run);
  std::string plain = outputOf(*run);
  EXPECT_NE(plain.find(crlf("\t\t\t0, 1, 2, 3, -1,\n\t\t\t7, 6, 5, 4, -1 \n\t\t\t]\n\t\t} \n")),
            std::string::npos);
  // Leaving out the first letter catches both "Texture..." nodes and the "textureCoordIndex"
  // field.
  EXPECT_EQ(plain.find("exture"), std::string::npos);

  clearOutput(*run);
  // The flag can be set by hand because the material key still matches, so emitFace looks up no
  // material that would change it.
  run->writer.textured = true;
  emitFace(*run);
  std::string textured = outputOf(*run);
  // Coordinates are divided by the spans of the face, 4 and 2, so the corner (4, 2) becomes (1, 1)
  // and the values stay between 0 and 1.
  size_t coordinates =
      textured.find(crlf("\tTextureCoordinate2{\n\t\tpoint [\n"
                         "\t\t\t0.000000 0.000000,\n"
                         "\t\t\t1.000000 0.000000,\n"
                         "\t\t\t1.000000 1.000000,\n"
                         "\t\t\t0.000000 1.000000,\n"
                         "\t\t\t]\n\t\t}\n"));
  size_t faces =
      textured.find(crlf("\tIndexedFaceSet {\n\t\tcoordIndex [\n"
                         "\t\t\t0, 1, 2, 3, -1,\n"
                         "\t\t\t7, 6, 5, 4, -1 \n"
                         "\t\t\t]\n"
                         "\t\ttextureCoordIndex [\n"
                         "\t\t\t0, 1, 2, 3, -1,\n"
                         "\t\t\t3, 2, 1, 0, -1 \n"
                         "\t\t\t]\n"
                         "\t\t} \n"));
  ASSERT_NE(coordinates, std::string::npos);
  ASSERT_NE(faces, std::string::npos);
  // The face set uses the texture coordinates in force where it stands, so they have to be written
  // before it.
  EXPECT_LT(coordinates, faces);
  float spanU = 0, spanV = 0;
  // The spans are handed back undivided, as the repeat pair is computed from them and the tile
  // size.
  computeTextureCoordinates(run->work.face, run->work.plane, spanU, spanV);
  EXPECT_EQ(spanU, 4.0f);
  EXPECT_EQ(spanV, 2.0f);
}

// The count has to be tested before the material is chosen; otherwise an empty face would leave a
// material block with no shape after it.
TEST(FaceSet, EmptyBufferWritesNothing) {
  auto run = freshRun();  // the material key differs, yet no block is written
  run->work.face.count = 0;
  emitFace(*run);
  EXPECT_EQ(outputOf(*run), "");
}

// A Switch draws none of its children by default, so the definition stays invisible and the shape
// appears through USE. The sphere has radius rx = 2 and is scaled to size: y by ry/rx = 1/2 and z
// by the height over the diameter, 3/4 = 0.75.
const char* sphereBlock =
    "\tSwitch { DEF SPH0 Separator {\n"
    "\t\tSphere {\n\t\t\tradius 2.000000\n\t\t} } }\n"
    "\tTransformSeparator {\n"
    "\t\tTransform {\n"
    "\t\t\trotation\t0.000000 0.000000 1.000000 0.500000\n"
    "\t\t\ttranslation\t3.000000 4.000000 2.500000\n"
    "\t\t\tscaleFactor 1.000000 0.500000 0.750000\n"
    "\t\t\t}\n"
    "\t\tUSE SPH0 \n\t\t}\n";

// Both spheres are defined under the same name SPH0. That works because each USE directly follows
// its own DEF and refers to the latest one. The heights 1 to 4 and 4 to 1 differ by 3 either way,
// so the two blocks are identical.
TEST(Sphere, EachDefinitionIsFollowedByItsUse) {
  auto run = freshRun();
  keepMaterial(*run);
  writeSphere(*run, 2, 1, 1, 4, 3, 4, 2.5f, {0, 0, 0.5f});
  // Heights the other way round: the same shape.
  writeSphere(*run, 2, 1, 4, 1, 3, 4, 2.5f, {0, 0, 0.5f});
  EXPECT_EQ(outputOf(*run), crlf(std::string(sphereBlock) + sphereBlock));
}

TEST(Sphere, FlatAndWithoutRadius) {
  auto run = freshRun();
  keepMaterial(*run);
  // Equal heights give a z scale of 0, while y keeps ry/rx = 3/1.
  writeSphere(*run, 1, 3, 2, 2, 0, 0, 2);
  EXPECT_NE(outputOf(*run).find(crlf("\t\t\tscaleFactor 1.000000 3.000000 0.000000\n")),
            std::string::npos);
  clearOutput(*run);
  // With rx = 0 both quotients would divide by zero, so y and z are written as 0 even though ry is
  // 3 and the height is 2.
  writeSphere(*run, 0, 3, 0, 2, 0, 0, 1);
  EXPECT_NE(outputOf(*run).find(crlf("\t\t\tscaleFactor 1.000000 0.000000 0.000000\n")),
            std::string::npos);
}

// In VRML the transform written last acts first on the shape, so the half turn about x flips the
// cone in its own frame before the tilt and the turn place it. A VRML cone points along y, and the
// tilt of 1.570796 brings that axis to z. The y scale is ry/rx = 0.75/1.5 = 0.5, and the height is
// 2 - 0 = 2.
TEST(Cone, StandingDownwardsIsFlippedAfterItsRotations) {
  auto run = freshRun();
  keepMaterial(*run);
  writeCylinderOrCone(*run, ConePrimitive, 1.5f, 0.75f, 2, 0, 1, -1, 1, {0.3f, 1.570796f, 0.0f});
  EXPECT_EQ(outputOf(*run), crlf("\tSwitch { DEF CYL0 Separator {\n"
                                 "\t\t\tRotation { rotation 0 0 1 0.300000 }\n"
                                 "\t\t\tRotation { rotation 1 0 0 1.570796 }\n"
                                 "\t\t\tRotation { rotation 1 0 0 3.141592 }\n"
                                 "\t\tCone {\n\t\t\tparts ALL \n"
                                 "\t\t\tbottomRadius 1.500000 \n"
                                 "\t\t\theight 2.000000 \n\t\t\t} } }\n"
                                 "\tTransformSeparator {\n"
                                 "\t\tTransform {\n"
                                 "\t\t\trotation\t0.000000 0.000000 1.000000 0.000000\n"
                                 "\t\t\ttranslation\t1.000000 -1.000000 1.000000\n"
                                 "\t\t\tscaleFactor 1.000000 0.500000 1.000000\n"
                                 "\t\t\t}\n"
                                 "\t\tUSE CYL0 \n\t\t}\n"));
}

// Zero angles write no Rotation lines in the definition, whereas the Transform always has its
// rotation line. Radius 0 again gives a y scale of 0 and not a division by zero.
TEST(Cylinder, RotationsOnlyWhereAnglesAreSet) {
  auto run = freshRun();
  keepMaterial(*run);
  writeCylinderOrCone(*run, CylinderPrimitive, 0, 1, 0, 3, 0, 0, 1.5f);
  EXPECT_EQ(outputOf(*run), crlf("\tSwitch { DEF CYL0 Separator {\n"
                                 "\t\tCylinder {\n\t\t\tparts ALL \n"
                                 "\t\t\tradius 0.000000 \n"
                                 "\t\t\theight 3.000000 \n\t\t\t} } }\n"
                                 "\tTransformSeparator {\n"
                                 "\t\tTransform {\n"
                                 "\t\t\trotation\t0.000000 0.000000 1.000000 0.000000\n"
                                 "\t\t\ttranslation\t0.000000 0.000000 1.500000\n"
                                 "\t\t\tscaleFactor 1.000000 0.000000 1.000000\n"
                                 "\t\t\t}\n"
                                 "\t\tUSE CYL0 \n\t\t}\n"));

  clearOutput(*run);
  // Zero initialisation leaves turn at 0 and both heights equal, so the tilt alone is written.
  ScenePrimitive tilted{};
  tilted.tilt = 1.570796f;
  writeShapeRotations(run->writer, tilted);
  EXPECT_EQ(outputOf(*run), crlf("\t\t\tRotation { rotation 1 0 0 1.570796 }\n"));
}

// The repeat along u is the girth 2 × 3.141592 × rx and along v the height, each divided by a tile
// size that is 1 here. Heights 3 and 1 give 2, so the order does not matter.
TEST(Primitives, TexturedShapesRepeatOverGirthAndHeight) {
  auto run = freshRun();
  keepMaterial(*run);
  run->writer.textured = true;
  tileByOne(*run);
  Recording recording;
  // The recording has to listen before the shapes are written in order to receive them.
  listen(*run, recording);
  writeCylinderOrCone(*run, CylinderPrimitive, 0.5f, 0.5f, 3, 1, 0, 0, 2);
  writeSphere(*run, 2, 2, 0, 1, 0, 0, 0.5f);
  // Stops the test if a shape is missing, as the lines below index the list.
  ASSERT_EQ(recording.primitives.size(), 2u);
  // The expected value uses the same shortened pi and rounds to float once at the end, so the
  // comparison can be exact.
  EXPECT_EQ(recording.primitives[0].repeatU, f32(2 * 3.141592 * 0.5));
  EXPECT_EQ(recording.primitives[0].repeatV, 2.0f);
  EXPECT_EQ(recording.primitives[1].repeatU, f32(2 * 3.141592 * 2));
  EXPECT_EQ(recording.primitives[1].repeatV, 1.0f);
}

// This wall lies in the plane y = 5, so texture coordinates come from x and z: (3, 5, 2.5) becomes
// (3/3, 2.5/2.5) = (1, 1). The points stand before the Separator, which still sees them; the
// texture transform stands inside and so does not reach the shapes that follow.
TEST(FaceSet, TexturedFaceInItsOwnSeparator) {
  auto run = freshRun();
  keepMaterial(*run);
  run->writer.textured = true;
  fillFace(*run, {{0, 5, 0}, {3, 5, 0}, {3, 5, 2.5f}});
  computeFacePlane(run->work.plane, {0, 5, 0}, {3, 5, 0}, {3, 5, 2.5f});
  emitFace(*run);
  EXPECT_EQ(outputOf(*run), crlf("\tCoordinate3 {\n\t\tpoint [\n"
                                 "\t\t\t0.000000 5.000000 0.000000,\n"
                                 "\t\t\t3.000000 5.000000 0.000000,\n"
                                 "\t\t\t3.000000 5.000000 2.500000,\n"
                                 "\t\t\t0.000000 5.000000 0.000000,\n"
                                 "\t\t\t3.000000 5.000000 0.000000,\n"
                                 "\t\t\t3.000000 5.000000 2.500000,\n"
                                 "\t\t\t]\n\t\t}\n"
                                 "  Separator {\t\t\t \t#Texture Separater start\n"
                                 "\tTextureCoordinate2{\n\t\tpoint [\n"
                                 "\t\t\t0.000000 0.000000,\n"
                                 "\t\t\t1.000000 0.000000,\n"
                                 "\t\t\t1.000000 1.000000,\n"
                                 "\t\t\t]\n\t\t}\n"
                                 "\tTexture2Transform {\n\t\tscaleFactor 1.000000 1.000000\n\t\t}\n"
                                 "\tIndexedFaceSet {\n\t\tcoordIndex [\n"
                                 "\t\t\t0, 1, 2, -1,\n"
                                 "\t\t\t5, 4, 3, -1 \n"
                                 "\t\t\t]\n"
                                 "\t\ttextureCoordIndex [\n"
                                 "\t\t\t0, 1, 2, -1,\n"
                                 "\t\t\t2, 1, 0, -1 \n"
                                 "\t\t\t]\n"
                                 "\t\t} \n"
                                 "  } \t\t\t\t\t#Texture Separater end\n\n"));
}

// Runs the whole path from layer name to record to texture repeat, with no material kept
// beforehand. The definition stands outside the texture Separator and only the use inside it. The
// z scale is height over diameter, 2/(2 × 0.5) = 2.
TEST(Sphere, TexturedFromItsConfigurationRecord) {
  auto run = freshRun();  // the material key differs: a block for the layer "wood"
  DrawingStore& d = run->drawing;
  strcpy(d.layers[0][0].name, "wood");
  d.config.count = 1;
  ConfigRecord& r = d.config.record[0];
  strcpy(r.name, "wood");
  r.red = 1, r.green = 0.5f, r.blue = 0, r.intensity = 0.5f, r.transparency = 0.25f;
  strcpy(r.texture, "wood.bmp");
  // The tile size divides the spans: 3.141592/0.5 = 6.283184 along the girth and 2/0.25 = 8 along
  // the height.
  r.tileWidth = 0.5f, r.tileHeight = 0.25f;
  writeSphere(*run, 0.5f, 0.5f, 0, 2, 0, 0, 1);
  // Repeated over the girth 2 × 3.141592 × 0.5 per 0.5 and the height 2 per 0.25.
  EXPECT_EQ(outputOf(*run), crlf("#layer:0 wood\n"
                                 "\tTexture2 { filename \"wood.bmp\" }\n"
                                 "\tMaterial {\n"
                                 "\t\tdiffuseColor 1.000000 0.500000 0.000000\n"
                                 "\t\tspecularColor 1.000000 1.000000 1.000000\n"
                                 "\t\tshininess     0.500000\n"
                                 "\t\ttransparency  0.250000\n"
                                 "\t\t}\n"
                                 "\tSwitch { DEF SPH0 Separator {\n"
                                 "\t\tSphere {\n\t\t\tradius 0.500000\n\t\t} } }\n"
                                 "\tTransformSeparator {\n"
                                 "\t\tTransform {\n"
                                 "\t\t\trotation\t0.000000 0.000000 1.000000 0.000000\n"
                                 "\t\t\ttranslation\t0.000000 0.000000 1.000000\n"
                                 "\t\t\tscaleFactor 1.000000 1.000000 2.000000\n"
                                 "\t\t\t}\n"
                                 "  Separator {\t\t\t \t#Texture Separater start\n"
                                 "\tTexture2Transform {\n\t\tscaleFactor 6.283184 8.000000\n\t\t}\n"
                                 "\t\tUSE SPH0 \n\t\t}\n"
                                 "  } \t\t\t\t\t#Texture Separater end\n\n"));
}

}  // namespace

namespace {

// In a linked layer the material block stands before the anchor, and the
// texture Separator of a textured face lies inside it.
TEST(FaceSet, LinkedTexturedFaceNestsInsideItsAnchor) {
  // The fresh key matters here: it makes the material block part of the output, so its place
  // before the anchor can be checked.
  auto run = freshRun();
  DrawingStore& d = run->drawing;
  d.keywords.link = addText(*run, 'w', 0, 0, "link:room.wrl");
  d.keywords.texture = addText(*run, 'w', 0, 0, "vrml:texture=wall.gif");
  // The layer is begun after the keywords are set, so that it starts with the link and the texture
  // in place.
  beginLayer(run->scene, d, currentAt(*run));
  fillFace(*run, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  computeFacePlane(run->work.plane, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  emitFace(*run);
  std::string out = outputOf(*run);
  const char* order[] = {"#layer:0 ",
                         "\tTexture2 { filename \"wall.gif\" }",
                         "\tMaterial {",
                         "  WWWAnchor {",
                         "\tname \"room.wrl\" ",
                         "\tCoordinate3 {",
                         "  Separator {",
                         "\tTextureCoordinate2{",
                         "\tTexture2Transform {",
                         "\tIndexedFaceSet {",
                         "\t\ttextureCoordIndex [",
                         "  } \t\t\t\t\t#Texture Separater end\r\n\r\n",
                         "  } \t\t\t\t\t#WWWAnchor end\r\n"};
  // Each search starts just past the beginning of the previous match, so the pieces must occur in
  // this order. The texture Separator's end before the anchor's end proves the nesting.
  size_t at = 0;
  for (const char* piece : order) {
    size_t found = out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece;
    at = found + 1;
  }
  // The closing line is 25 bytes long, CR LF included; comparing the tail shows that nothing
  // follows the anchor.
  EXPECT_EQ(out.substr(out.size() - 25), "  } \t\t\t\t\t#WWWAnchor end\r\n");
  EXPECT_EQ(d.stats.anchors, 1);
  // The texture keyword alone is counted here; the link is counted as an anchor.
  EXPECT_EQ(d.stats.keywordUses, 1);
}

}  // namespace
