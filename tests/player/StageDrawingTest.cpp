// The player page's stage drawing in a real web engine page: a frame that draws what the stage
// shows already is held back, every other frame reaches the canvas as it was drawn.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cctype>
#include <string>

static void InitFlashPageResources() {
    Q_INIT_RESOURCE(flash_page);
}

namespace {

// A stage canvas of 4 x 4 pixels in the document, a bitmap canvas outside it, and helpers:
// draw(colour[, path]) runs one frame filling the stage, pixel() reads the stage's first pixel,
// result() reports the frames drawn and held back with that pixel.
const char* const StagePage = R"(<!DOCTYPE html>
<html><body><canvas id="stage" width="4" height="4"></canvas>
<script src="stage-drawing.js"></script>
<script>
const stage = document.getElementById("stage").getContext("2d");
const bitmap = document.createElement("canvas");
bitmap.width = 4; bitmap.height = 4;
const pen = bitmap.getContext("2d");
const square = new Path2D();
square.rect(0, 0, 4, 4);
function draw(colour, path = square) {
    stageDrawing.frame(() => { stage.fillStyle = colour; stage.fill(path); });
}
function pixel(context = stage) {
    return Array.from(context.getImageData(0, 0, 1, 1).data).join(",");
}
function result() {
    const counts = stageDrawing.counts();
    return "drawn " + counts.drawn + ", held " + counts.skipped + ", pixel " + pixel();
}
</script></body></html>)";

struct StageCase {
    const char* name;
    const char* script;
    const char* expected;
};

const StageCase StageCases[] = {
    {"same frame again is held back", R"(draw("red"); draw("red"); result())",
     "drawn 1, held 1, pixel 255,0,0,255"},
    {"changed colour is drawn", R"(draw("red"); draw("blue"); result())",
     "drawn 2, held 0, pixel 0,0,255,255"},
    {"path changed after it was drawn", R"(draw("red"); square.rect(0, 0, 2, 2); draw("red");
       result())",
     "drawn 2, held 0, pixel 255,0,0,255"},
    {"canvas cleared by setting its size", R"(draw("red"); stage.canvas.width = 4; draw("red");
       result())",
     "drawn 2, held 0, pixel 255,0,0,255"},
    {"drawing outside a frame",
     R"(draw("red"); stage.fillStyle = "lime"; stage.fillRect(0, 0, 4, 4);
       draw("red"); result())",
     "drawn 2, held 0, pixel 255,0,0,255"},
    {"reading in a frame sees the frame's drawing so far",
     R"(let seen; stageDrawing.frame(() => { stage.fillStyle = "blue"; stage.fillRect(0, 0, 4, 4);
       seen = pixel(); }); seen + " / " + result())",
     "0,0,255,255 / drawn 0, held 0, pixel 0,0,255,255"},
    {"bitmap drawn onto the stage, then drawn into",
     R"(stageDrawing.frame(() => { stage.fillStyle = "lime"; stage.fillRect(0, 0, 4, 4);
       pen.fillStyle = "blue"; pen.fillRect(0, 0, 4, 4); stage.drawImage(bitmap, 0, 0);
       pen.fillStyle = "red"; pen.fillRect(0, 0, 4, 4); }); result() + " / " + pixel(pen))",
     "drawn 0, held 0, pixel 0,0,255,255 / 255,0,0,255"},
};

class StageDrawingTest : public ::testing::TestWithParam<StageCase> {};

// Loads the page and runs the script; the script's value as text.
QString RunOnStagePage(const char* script) {
    InitFlashPageResources();
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    page.setHtml(StagePage, QUrl("qrc:/launcher-flash/"));
    loop.exec();
    if (!loaded) {
        return "page did not load";
    }
    QString value = "no answer";
    page.runJavaScript(script, [&](const QVariant& answer) {
        value = answer.toString();
        loop.quit();
    });
    loop.exec();
    return value;
}

TEST_P(StageDrawingTest, FramesReachTheCanvasAsDrawn) {
    EXPECT_EQ(RunOnStagePage(GetParam().script).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, StageDrawingTest, ::testing::ValuesIn(StageCases),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

}  // namespace
