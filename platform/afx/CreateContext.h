#pragma once
// What a frame needs to create its view: the view's factory and the document it shows.

#include <functional>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

struct CCreateContext {
    std::function<CView*()> m_pNewViewClass;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};
