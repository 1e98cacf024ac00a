/*
 * Keeps curve points sorted by x and inside both ranges. Adds, moves and range changes pass their
 * values through one clamp; moves leave the end points' x alone, and a new x range puts them on
 * its limits.
 */
#include "sonoforge/display/MyList.h"

#include <algorithm>

MyList::MyList() : m_points{{0, 0}, {22050, 0}} {}

double MyList::Limit(double v, double lo, double hi)
{
    // The test is negated because NaN fails every comparison and so leaves here as lo.
    if (!(v >= lo)) return lo;
    if (!(v <= hi)) return hi;
    return v;
}

size_t MyList::AddPoint(double x, double y)
{
    const Point p = {Limit(x, m_xMin, m_xMax), Limit(y, m_yMin, m_yMax)};
    const auto at = std::find_if(m_points.begin(), m_points.end(), [&](const Point& q) { return q.x > p.x; });
    const auto inserted = m_points.insert(at, p);
    return size_t(inserted - m_points.begin());
}

bool MyList::SetPoint(size_t index, double x, double y)
{
    if (index >= m_points.size()) return false;
    x = Limit(x, m_xMin, m_xMax);
    y = Limit(y, m_yMin, m_yMax);
    Point& p = m_points[index];
    // Must come before the neighbour test, which would read outside the list for an end point.
    if (index == 0 || index + 1 == m_points.size()) {
        p.y = y;
        return true;
    }
    if (x <= m_points[index - 1].x || x >= m_points[index + 1].x) return false;
    p = {x, y};
    return true;
}

void MyList::RemovePoint(size_t index)
{
    if (index < m_points.size()) m_points.erase(m_points.begin() + std::ptrdiff_t(index));
}

void MyList::SetXRange(double min, double max)
{
    m_xMin = min;
    m_xMax = max;
    if (m_points.empty()) return;
    for (Point& p : m_points) p.x = Limit(p.x, min, max);
    // A single point is both front and back, so it ends at max.
    m_points.front().x = min;
    m_points.back().x = max;
}

void MyList::SetYRange(double min, double max)
{
    m_yMin = min;
    m_yMax = max;
    for (Point& p : m_points) p.y = Limit(p.y, min, max);
}
