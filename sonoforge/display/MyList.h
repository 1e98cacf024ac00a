// The curve display's control points: (x, y) pairs kept sorted by x inside an x and a y range.
// The first point sits at the x minimum and the last at the x maximum once a range is set; every
// x and y stays within its range. Added points may share an x with a neighbour (the insertion
// rule puts them after the points at that x); moves of an inner point keep it strictly between
// its neighbours.
#pragma once

#include <cstddef>
#include <vector>

class MyList {
public:
    struct Point {
        double x;
        double y;
    };

    // Range 0 .. 22050 by -20 .. 20 with the points (0, 0) and (22050, 0).
    MyList();

    size_t Count() const { return m_points.size(); }
    const Point& operator[](size_t i) const { return m_points[i]; }
    const std::vector<Point>& Points() const { return m_points; }
    double XMin() const { return m_xMin; }
    double XMax() const { return m_xMax; }
    double YMin() const { return m_yMin; }
    double YMax() const { return m_yMax; }

    // Limits x and y to the ranges and inserts the point before the first point with a greater x
    // (at the end when there is none); returns its index.
    size_t AddPoint(double x, double y);
    // Moves a point (x and y limited to the ranges): an inner point takes both unless x reaches a
    // neighbour's x, which refuses the whole change; the first and last points take y only.
    // False when the index is outside the list or the move is refused.
    bool SetPoint(size_t index, double x, double y);
    void RemovePoint(size_t index);
    void Clear() { m_points.clear(); }
    // Stores the range, puts the first point at min and the last at max and limits the others.
    void SetXRange(double min, double max);
    // Stores the range and limits every y to it.
    void SetYRange(double min, double max);

    // v limited to [lo, hi]; NaN becomes lo.
    static double Limit(double v, double lo, double hi);

private:
    std::vector<Point> m_points;
    double m_xMin = 0;
    double m_xMax = 22050;
    double m_yMin = -20;
    double m_yMax = 20;
};
