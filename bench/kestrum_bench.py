"""Benchmark of the kestrum recorder against the same classes written plainly in Python.

Recordings of every kind (nodes, rectangular and circular cross sections, concrete and catalogue
materials, straight and arced lines, beams with a vector reference, splits, domains with mesh and
eccentricity calls, references of all five kinds) and the handle constructors alone, each timed
against its twin; then named creations on interfaces already holding 10,000 named objects. The
twin classes below have the same conversions, checks and dictionaries, and both sides'
instruction lists are checked equal first.

Then a whole model (nodes, beam lines, line supports, loads of the four kinds, load cases,
combinations, sections and every result request), each method timed against its twin and at half
the size; the job content of that model; and the calls whose work grows with what their
interface holds (node supports on a frame, named load cases, combinations and sections).

Run:  python bench/kestrum_bench.py [--calls 100000] [--repeat 5] [--size 20000]
"""

import abc
import argparse
import base64
import io
import gc
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import time  # noqa: E402

import tarnel.errors  # noqa: E402
import tarnel.external.kestrum as ks  # noqa: E402
import tarnel.external.ostrel as ostrel  # noqa: E402
from timing import in_turns  # noqa: E402

ModelError = tarnel.errors.ModelError
Material, CrossSection, Domain, Member = ks.Material, ks.CrossSection, ks.Domain, ks.Member
Line, Reference = ks.Line, ks.Reference


# --- The twin: the same behaviour written plainly in Python ----------------------------------


def _check_str(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class _Point3D:
    def __init__(self, x, y, z):
        self.x, self.y, self.z = float(x), float(y), float(z)

    @classmethod
    def from_tuple(cls, xyz):
        return cls(xyz[0], xyz[1], xyz[2])

    def serialize(self):
        return {"x": self.x, "y": self.y, "z": self.z}


class CircleArc:
    def __init__(self, center, normal_vector, alpha):
        self.center, self.normal_vector, self.alpha = center, normal_vector, float(alpha)

    def _serialize(self):
        return {"Center": _Point3D.from_tuple(self.center).serialize(),
                "NormalVector": _Point3D.from_tuple(self.normal_vector).serialize(),
                "Alfa": self.alpha}


class _InstructionList:
    def __init__(self):
        self._functions = []
        self._properties = []

    def add_function(self, name, parameters):
        _check_str("name", name)
        if parameters is not None and type(parameters) is not dict:
            raise TypeError("parameters")
        self._functions.append((name, parameters))

    def add_property(self, name, value):
        _check_str("name", name)
        self._properties.append((name, value))

    def serialize(self):
        return {"Functions": self._functions, "Properties": self._properties}


class Object(abc.ABC):
    def __init__(self, id_):
        self._id = id_

    @property
    def id(self):
        return self._id


class _Reference(Object, abc.ABC):
    pass


class _ReferencePoint(_Reference):
    _type = Reference._Type.POINT

    def __init__(self, id_, x, y, z):
        super().__init__(id_)
        self.x, self.y, self.z = float(x), float(y), float(z)

    def _serialize(self):
        return _ReferenceData(point=self).serialize()


class _ReferenceVector(_Reference):
    _type = Reference._Type.VECTOR

    def __init__(self, id_, point_1, point_2):
        super().__init__(id_)
        self.point_1, self.point_2 = point_1, point_2

    def _serialize(self):
        return _ReferenceData(vector=self).serialize()


class _ReferenceAxis(_ReferenceVector):
    _type = Reference._Type.AXIS

    def _serialize(self):
        return _ReferenceData(axis=self).serialize()


class _ReferencePlane(_Reference):
    _type = Reference._Type.PLANE

    def __init__(self, id_, point_1, point_2, point_3):
        super().__init__(id_)
        self.point_1, self.point_2, self.point_3 = point_1, point_2, point_3

    def _serialize(self):
        return _ReferenceData(plane=self).serialize()


class _ReferenceAngle(_Reference):
    _type = Reference._Type.ANGLE

    def __init__(self, id_, angle):
        super().__init__(id_)
        self.angle = float(angle)

    def _serialize(self):
        return _ReferenceData(angle=self).serialize()


_Z = (0.0, 0.0, 0.0)


class _ReferenceData:
    def __init__(self, point=None, vector=None, axis=None, plane=None, angle=None):
        self.point = point if point else _ReferencePoint(0, 0.0, 0.0, 0.0)
        self.vector = vector if vector else _ReferenceVector(0, _Z, _Z)
        self.axis = axis if axis else _ReferenceAxis(0, _Z, _Z)
        self.plane = plane if plane else _ReferencePlane(0, _Z, _Z, _Z)
        self.angle = angle if angle else _ReferenceAngle(0, 0.0)

    def serialize(self):
        p = _Point3D.from_tuple
        return {"Point": {"P": _Point3D(self.point.x, self.point.y, self.point.z).serialize()},
                "Vector": {"P1": p(self.vector.point_1).serialize(),
                           "P2": p(self.vector.point_2).serialize()},
                "Axis": {"P1": p(self.axis.point_1).serialize(),
                         "P2": p(self.axis.point_2).serialize()},
                "Plane": {"P1": p(self.plane.point_1).serialize(),
                          "P2": p(self.plane.point_2).serialize(),
                          "P3": p(self.plane.point_3).serialize()},
                "Beta": {"Beta": self.angle.angle}}


class _Named(Object):
    def __init__(self, id_, name):
        _check_str("name", name)
        super().__init__(id_)
        self._name = name

    @property
    def name(self):
        return self._name


class TMaterial(_Named):
    pass


class TCrossSection(_Named):
    pass


class TNode(Object):
    def __init__(self, id_, x, y, z):
        super().__init__(id_)
        self._x, self._y, self._z = float(x), float(y), float(z)


class TLine(Object):
    def __init__(self, id_, interface, node1, node2):
        super().__init__(id_)
        self._interface, self._node1, self._node2 = interface, node1, node2

    def define_as_beam(self, material, css_start, css_end=None, *, local_z_reference=None):
        return self._interface.define_as_beam(self, material, css_start, css_end,
                                              local_z_reference=local_z_reference)

    def split_by_number(self, n):
        self._interface.split_by_number(self, n)


class TMember(Object):
    def __init__(self, line, type_):
        super().__init__(line.id)
        self._line, self._type = line, type_


class TDomain(Object):
    def __init__(self, id_, interface):
        super().__init__(id_)
        self._interface = interface

    def generate_mesh(self, mesh_geometry, mesh_size, *, mesh_type=Domain.MeshType.UNIFORM,
                      fit_to_point_loads=None, fit_to_line_loads=None, fit_to_surface_loads=None,
                      quad_mesh_quality=2):
        self._interface.generate_mesh_on_domains(
            [self], mesh_geometry, float(mesh_size), mesh_type=mesh_type,
            fit_to_point_loads=fit_to_point_loads, fit_to_line_loads=fit_to_line_loads,
            fit_to_surface_loads=fit_to_surface_loads, quad_mesh_quality=quad_mesh_quality)

    def set_eccentricity(self, eccentricity_type, *, ecc_1=None, p1=None, ecc_2=None, p2=None,
                         ecc_3=None, p3=None):
        self._interface.set_eccentricity(self, eccentricity_type, ecc_1=ecc_1, p1=p1,
                                         ecc_2=ecc_2, p2=p2, ecc_3=ecc_3, p3=p3)


class _Interface(abc.ABC):
    def __init__(self):
        self._instructions = _InstructionList()
        self._objects = []

    def __len__(self):
        return len(self._objects)

    def __iter__(self):
        return iter(self._objects)

    def __getitem__(self, i):
        return self._objects[i]

    def _serialize(self):
        return self._instructions.serialize()


class TReferenceInterface(_Interface):
    def create_point(self, x, y, z):
        r = _ReferencePoint(len(self._objects) + 1, float(x), float(y), float(z))
        self._add_reference(r)
        return r

    def create_vector(self, point_1, point_2):
        r = _ReferenceVector(len(self._objects) + 1, point_1, point_2)
        self._add_reference(r)
        return r

    def create_axis(self, point_1, point_2):
        r = _ReferenceAxis(len(self._objects) + 1, point_1, point_2)
        self._add_reference(r)
        return r

    def create_plane(self, point_1, point_2, point_3):
        r = _ReferencePlane(len(self._objects) + 1, point_1, point_2, point_3)
        self._add_reference(r)
        return r

    def create_angle(self, angle):
        r = _ReferenceAngle(len(self._objects) + 1, float(angle))
        self._add_reference(r)
        return r

    def _add_reference(self, reference):
        self._instructions.add_function("Add", {"Item": {
            "ReferenceType": reference._type.value, "ReferenceData": reference._serialize()}})
        self._objects.append(reference)


class TMaterialInterface(_Interface):
    def create_concrete_eurocode(self, *, e_x, e_y=None, e_z=None, nu_x, nu_y=None, nu_z=None,
                                 alpha_x=0.0, alpha_y=None, alpha_z=None, rho, f_ck, gamma_c,
                                 alpha_cc, phi_t=0.0, material_code=None, name=None):
        e_x, nu_x, alpha_x, rho = float(e_x), float(nu_x), float(alpha_x), float(rho)
        f_ck, gamma_c, alpha_cc, phi_t = float(f_ck), float(gamma_c), float(alpha_cc), float(phi_t)
        _check_str("material_code", material_code)
        _check_str("name", name)
        id_ = len(self._objects) + 1
        name = name if name else str(id_)
        if name in [m.name for m in self._objects]:
            raise ModelError(f"Material with name '{name}' already exists")
        self._instructions.add_function("AddConcrete_EuroCode", {
            "NationalDesignName": "", "MaterialDesignName": material_code or "", "Name": name,
            "FillColour": 0, "ContourColour": 0, "Ex": e_x,
            "Ey": e_x if e_y is None else e_y, "Ez": e_x if e_z is None else e_z, "Nux": nu_x,
            "Nuy": nu_x if nu_y is None else nu_y, "Nuz": nu_x if nu_z is None else nu_z,
            "Alfax": alpha_x, "Alfay": alpha_x if alpha_y is None else alpha_y,
            "Alfaz": alpha_x if alpha_z is None else alpha_z, "Rho": rho, "Fck": f_ck,
            "GammaC": gamma_c, "Alfacc": alpha_cc, "Fit": phi_t})
        m = TMaterial(len(self._objects) + 1, name)
        self._objects.append(m)
        return m

    def add_from_catalog(self, name, national_design_code):
        _check_str("name", name)
        self._instructions.add_function("AddFromCatalog", {
            "NationalDesignCode": national_design_code.value, "MaterialName": name})
        m = TMaterial(len(self._objects) + 1, name)
        self._objects.append(m)
        return m


class TNodeInterface(_Interface):
    def create(self, x, y, z):
        x, y, z = float(x), float(y), float(z)
        self._instructions.add_function("Add", {"x": x, "y": y, "z": z})
        n = TNode(len(self._objects) + 1, x, y, z)
        self._objects.append(n)
        return n


class TCrossSectionInterface(_Interface):
    def _name(self, name):
        _check_str("name", name)
        name = name if name else str(len(self._objects) + 1)
        if name in [c.name for c in self._objects]:
            raise ModelError(f"Cross-section with name '{name}' already exists")
        return name

    def create_circular(self, diameter, *, name=None):
        diameter = float(diameter)
        name = self._name(name)
        self._instructions.add_function("AddCircle", {"Name": name, "d": diameter})
        c = TCrossSection(len(self._objects) + 1, name)
        self._objects.append(c)
        return c

    def create_rectangular(self, width, height, *, process=CrossSection.Process.OTHER,
                           name=None):
        width, height = float(width), float(height)
        name = self._name(name)
        self._instructions.add_function("AddRectangular", {
            "Name": name, "b": width, "h": height, "Process": process.value})
        c = TCrossSection(len(self._objects) + 1, name)
        self._objects.append(c)
        return c


class TLineInterface(_Interface):
    def __init__(self):
        super().__init__()
        self._members = {}

    def create(self, start_node, end_node, circle_arc=None):
        arc = circle_arc if circle_arc else CircleArc((0.0, 0.0, 0.0), (0.0, 0.0, 0.0), 0.0)
        self._instructions.add_function("Add", {
            "StartNode": start_node.id, "EndNode": end_node.id,
            "GeomType": (Line._GeomType.CIRCLE_ARC if circle_arc else
                         Line._GeomType.STRAIGHT_LINE).value,
            "GeomData": {"CircleArc": arc._serialize(), "EllipseArc": {
                "Center": _Point3D(0, 0, 0).serialize(),
                "NormalVector": _Point3D(0, 0, 0).serialize(), "Alfa": 0.0, "Ratio": 0.0,
                "StartAlfa": 0.0, "EndAlfa": 0.0}}})
        line = TLine(len(self._objects) + 1, self, start_node, end_node)
        self._objects.append(line)
        return line

    def define_as_beam(self, line, material, css_start, css_end=None, *,
                       local_z_reference=None):
        params = {"MaterialIndex": material.id, "StartCrossSectionIndex": css_start.id,
                  "EndCrossSectionIndex": css_end.id if css_end else css_start.id,
                  "StartEccentricity": _Point3D(0.0, 0.0, 0.0).serialize(),
                  "EndEccentricity": _Point3D(0.0, 0.0, 0.0).serialize(), "LineIndex": line.id}
        if local_z_reference:
            self._set_reference(line, local_z_reference)
        self._instructions.add_function("DefineAsBeam", params)
        member = TMember(line, Member._Type.BEAM)
        self._members[line.id] = member
        return member

    def split_by_number(self, line, n):
        self._instructions.add_function("SplitByN", {"N": n, "LineIndex": line.id})

    def _set_reference(self, line, reference):
        if not isinstance(reference, (_ReferenceVector, ks._ReferenceVector)) or isinstance(
                reference, _ReferenceAxis):
            raise ModelError("reference must be of type 'vector'")
        self._instructions.add_property("Reference", {"ReferenceIndex": reference.id,
                                                      "LineIndex": line.id})


class TDomainInterface(_Interface):
    def create(self, lines, *, surface_type, thickness, material):
        thickness = float(thickness)
        self._instructions.add_function("Add", {"LineIds": [line.id for line in lines],
                                                "SurfaceAttr": {
            "Thickness": thickness, "SurfaceType": surface_type.value, "RefZId": 0, "RefXId": 0,
            "MaterialId": material.id, "ElasticFoundation": _Point3D(0.0, 0.0, 0.0).serialize(),
            "NonLinearity": {"x": 0, "y": 0, "z": 0},
            "Resistance": _Point3D(0.0, 0.0, 0.0).serialize(), "Characteristics": 0}})
        d = TDomain(len(self._objects) + 1, self)
        self._objects.append(d)
        return d

    def generate_mesh_on_domains(self, domains, mesh_geometry, mesh_size, *,
                                 mesh_type=Domain.MeshType.UNIFORM, fit_to_point_loads=None,
                                 fit_to_line_loads=None, fit_to_surface_loads=None,
                                 quad_mesh_quality=2):
        mesh_size = float(mesh_size)
        if not 1 <= quad_mesh_quality <= 6:
            raise ModelError("'quad_mesh_quality' must be in range 1-6")
        self._instructions.add_function("GenerateMeshOnSelectedDomains", {"MeshParameters": {
            "MeshSize": mesh_size, "MeshType": mesh_type.value,
            "IsFitToPointLoad": 1 if fit_to_point_loads is not None else 0,
            "FitToPointLoadValue": fit_to_point_loads if fit_to_point_loads else 0.0,
            "IsFitToLineLoad": 1 if fit_to_line_loads is not None else 0,
            "FitToLineLoadValue": fit_to_line_loads if fit_to_line_loads else 0.0,
            "IsFitToSurfaceLoad": 1 if fit_to_surface_loads is not None else 0,
            "FitToSurfaceLoadValue": fit_to_surface_loads if fit_to_surface_loads else 0.0,
            "MeshGeometryType": mesh_geometry.value, "QuadMeshQuality": quad_mesh_quality},
            "DomainIds": [d.id for d in domains]})

    def set_eccentricity(self, domain, eccentricity_type, *, ecc_1=None, p1=None, ecc_2=None,
                         p2=None, ecc_3=None, p3=None):
        t = Domain.EccentricityType
        name = eccentricity_type.name
        if eccentricity_type in (t.CONSTANT, t.ONE_WAY, t.TWO_WAY) and ecc_1 is None:
            raise ModelError("'ecc_1' must be set for eccentricity_type = " + name)
        if eccentricity_type in (t.ONE_WAY, t.TWO_WAY):
            for value, key in ((ecc_2, "ecc_2"), (p1, "p1"), (p2, "p2")):
                if value is None:
                    raise ModelError(f"'{key}' must be set for eccentricity_type = " + name)
        if eccentricity_type == t.TWO_WAY:
            for value, key in ((ecc_3, "ecc_3"), (p3, "p3")):
                if value is None:
                    raise ModelError(f"'{key}' must be set for eccentricity_type = " + name)
        z = (0, 0, 0)
        self._instructions.add_function("SetExcentricity", {"Index": domain.id,
                                                            "DomainExcentricity": {
            "ExcentricityType": eccentricity_type.value, "exc1": ecc_1 if ecc_1 else 0.0,
            "exc2": ecc_2 if ecc_2 else 0.0, "exc3": ecc_3 if ecc_3 else 0.0,
            "P1": _Point3D.from_tuple(p1 if p1 else z).serialize(),
            "P2": _Point3D.from_tuple(p2 if p2 else z).serialize(),
            "P3": _Point3D.from_tuple(p3 if p3 else z).serialize(), "GroupID": 0}})


class TLoadCase(_Named):
    pass


class TLoadCombination(_Named):
    pass


class TSection(_Named):
    def __init__(self, id_, interface, name):
        super().__init__(id_, name)
        self._interface = interface


class _Counted(Object):
    pass


def _unique_name(interface, name, what):
    _check_str("name", name)
    name = name if name else str(len(interface._objects) + 1)
    if name in [o.name for o in interface._objects]:
        raise ModelError(f"{what} with name '{name}' already exists")
    return name


def _add(interface, cls, *args):
    handle = cls(len(interface._objects) + 1, *args)
    interface._objects.append(handle)
    return handle


LINEAR = ks.LineSupport.NonLinearity.LINEAR


class TNodeSupportInterface(_Interface):
    def __init__(self, lines):
        super().__init__()
        self._lines = lines

    def _find_node_member(self, node):
        members = self._lines._members.values()
        ends = [n for m in members for n in (m._line._node1, m._line._node2)]
        count = ends.count(node)
        if count == 0:
            raise ModelError("node is not part of a member (line)")
        if count > 1:
            raise ModelError("cannot create a nodal support on a node that is part of 2 or more "
                             "members")
        return list(members)[ends.index(node) // 2]

    def create_relative_to_member(self, node, *, stiffness_x=0.0, stiffness_y=0.0,
                                  stiffness_z=0.0, stiffness_xx=0.0, stiffness_yy=0.0,
                                  stiffness_zz=0.0, resistance_x=0.0, resistance_y=0.0,
                                  resistance_z=0.0, resistance_xx=0.0, resistance_yy=0.0,
                                  resistance_zz=0.0, non_linearity_x=LINEAR,
                                  non_linearity_y=LINEAR, non_linearity_z=LINEAR,
                                  non_linearity_xx=LINEAR, non_linearity_yy=LINEAR,
                                  non_linearity_zz=LINEAR):
        k = [float(v) for v in (stiffness_x, stiffness_y, stiffness_z, stiffness_xx,
                                stiffness_yy, stiffness_zz)]
        r = [float(v) for v in (resistance_x, resistance_y, resistance_z, resistance_xx,
                                resistance_yy, resistance_zz)]
        member = self._find_node_member(node)
        if member._type != Member._Type.BEAM and member._type != Member._Type.RIB:
            raise ModelError("node is not part of a member of one of following types: (beam, rib)")
        six = ("x", "y", "z", "xx", "yy", "zz")
        nl = (non_linearity_x, non_linearity_y, non_linearity_z, non_linearity_xx,
              non_linearity_yy, non_linearity_zz)
        self._instructions.add_function("AddNodalBeamRelative", {
            "Stiffnesses": dict(zip(six, k)), "NonLinearity": {a: v.value for a, v in zip(six, nl)},
            "Resistances": dict(zip(six, r)), "NodeId": node.id, "BeamId": member.id})
        return _add(self, _Counted)


class TLineSupportInterface(_Interface):
    def create_on_member(self, member, k_x, k_y, k_z, *, non_linearity_x=LINEAR,
                         non_linearity_y=LINEAR, non_linearity_z=LINEAR, resistance_fx=0.0,
                         resistance_fy=0.0, resistance_fz=0.0):
        k_x, k_y, k_z = float(k_x), float(k_y), float(k_z)
        r = float(resistance_fx), float(resistance_fy), float(resistance_fz)
        if not member._type == Member._Type.BEAM:
            raise ModelError("member must be of type 'beam'")
        self._instructions.add_function("AddBeamElasticFoundation", {
            "BeamId": member.id, "StiffnessesXYZ": {"x": k_x, "y": k_y, "z": k_z},
            "NonLinearityXYZ": {"x": non_linearity_x.value, "y": non_linearity_y.value,
                                "z": non_linearity_z.value},
            "ResistancesXYZ": {"x": r[0], "y": r[1], "z": r[2]}})
        return _add(self, _Counted)


class TLoadCaseInterface(_Interface):
    def create(self, name=None):
        name = _unique_name(self, name, "Load case")
        self._instructions.add_function("Add", {
            "Name": name, "LoadCaseType": ks.LoadCase._Type.STANDARD.value})
        return _add(self, TLoadCase, name)


class TLoadCombinationInterface(_Interface):
    def create(self, combination_type, load_case_factors, *, name=None):
        name = _unique_name(self, name, "Load combination")
        self._instructions.add_function("Add", {
            "Name": name, "CombinationType": combination_type.value,
            "Factors": list(load_case_factors.values()),
            "LoadCaseIds": [c.id for c in load_case_factors.keys()]})
        return _add(self, TLoadCombination, name)


Load = ks.Load


class TLoadInterface(_Interface):
    def create_domain_linear(self, load_case, domain, load, *, component, point_1, point_2,
                             point_3, distribution_type=Load.DistributionType.GLOBAL,
                             load_on_hole=False):
        if component != Load.Axis.X and component != Load.Axis.Y and component != Load.Axis.Z:
            raise ModelError("'component' must be one of (X, Y, Z)")
        self._instructions.add_function("AddDomainLinear", {"Data": {
            "LoadCaseId": load_case.id, "DomainId": domain.id,
            "DistributionType": distribution_type.value,
            "LoadDistributionType": Load._LoadDistributionType.LINEAR.value,
            "Component": component.value, "P1": load[0], "P2": load[1], "P3": load[2],
            "x1": point_1[0], "y1": point_1[1], "z1": point_1[2],
            "x2": point_2[0], "y2": point_2[1], "z2": point_2[2],
            "x3": point_3[0], "y3": point_3[1], "z3": point_3[2],
            "WindowLoad": int(not load_on_hole)}})
        return _add(self, _Counted)

    def create_domain_constant(self, load_case, domain, load, *,
                               distribution_type=Load.SurfaceDistributionType.SURFACE,
                               system=Load.System.GLOBAL):
        self._instructions.add_function("AddDomainConstant", {"Data": {
            "LoadCaseId": load_case.id, "DomainId": domain.id, "qx": load[0], "qy": load[1],
            "qz": load[2], "DistributionType": distribution_type.value,
            "SystemGLR": system.value}})
        return _add(self, _Counted)

    def create_domain_self_weight(self, load_case, domain):
        self._instructions.add_function("AddDomainSelfWeight", {
            "DomainId": domain.id, "LoadCaseId": load_case.id})
        return _add(self, _Counted)

    def create_beam_self_weight(self, load_case, member):
        self._instructions.add_function("AddBeamSelfWeight", {
            "LineId": member.id, "LoadCaseId": load_case.id})
        return _add(self, _Counted)


class TSectionInterface(_Interface):
    def create(self, start_point, end_point, normal_vector, *, name=None):
        name = _unique_name(self, name, "Section")
        p = _Point3D.from_tuple
        self._instructions.add_function("Add", {"Section": {
            "SectionType": ks.Section._Type.SEGMENT.value, "Name": name, "Visible": 0,
            "P": p(start_point).serialize(), "N": p(normal_vector).serialize(),
            "SegmentEndP": p(end_point).serialize(), "InAllResultBlocks": 1,
            "ResultBlock": {"AnalysisType": 0, "CombinationType": 0, "EnvelopeUID": 0,
                            "LoadCaseId": 1, "LoadCombinationId": 1, "LoadLevel": 1,
                            "MinMaxType": 2, "ResultType": 1},
            "ForAllResultComponents": 1, "ResultComponent": 0, "DisplayMode": 0, "L": 0, "R": 0,
            "DiagOnBothSide": 0, "DiagInPlane": 0}})
        return _add(self, TSection, self, name)


class TResultInterface:
    def __init__(self, nodes, node_supports, lines, sections):
        self._nodes, self._node_supports = nodes, node_supports
        self._lines, self._sections = lines, sections
        self._force_instructions = _InstructionList()
        self._displacement_instructions = _InstructionList()

    def nodal_displacements(self, nodes=None, *, by_load_case=True):
        nodes = list(self._nodes) if nodes is None else nodes
        name = ("NodalDisplacementByLoadCaseId" if by_load_case else
                "NodalDisplacementByLoadCombinationId")
        for node in nodes:
            self._displacement_instructions.add_function(name, {"NodeId": node.id})

    def nodal_support_forces(self, node_supports=None, *, by_load_case=True):
        supports = list(self._node_supports) if node_supports is None else node_supports
        name = ("NodalSupportForceByLoadCaseId" if by_load_case else
                "NodalSupportForceByLoadCombinationId")
        for support in supports:
            self._force_instructions.add_function(name, {"NodalSupportId": support.id})

    def line_forces(self, members=None, *, by_load_case=True):
        members = list(self._lines._members.values()) if members is None else members
        name = "LineForcesByLoadCaseId" if by_load_case else "LineForcesByLoadCombinationId"
        for member in members:
            self._force_instructions.add_function(name, {"LineId": member.id})

    def _sections_request(self, name, sections, cases, chain_index):
        sections = list(self._sections) if sections is None else sections
        for case in cases:
            for section in sections:
                self._sections._instructions.add_function(name, {
                    "Index": section.id, "ChainIndex": chain_index, "LoadCombinationId": case.id,
                    "LoadLevelOrModeShapeOrTimeStep": 1, "AnalysisType": 0})

    def section_surface_forces(self, sections, cases, chain_index=1):
        self._sections_request("GetSegmentChainSurfaceForcesByLoadCombinationId", sections,
                               cases, chain_index)

    def section_surface_stresses(self, sections, cases, chain_index=1):
        self._sections_request("GetSegmentChainSurfaceStressesByLoadCombinationId", sections,
                               cases, chain_index)

    def _serialize(self):
        return {"Forces": self._force_instructions.serialize(),
                "Displacements": self._displacement_instructions.serialize(),
                "Sections": self._sections._instructions.serialize()}


class TCalculationInterface:
    def __init__(self):
        self.instructions = _InstructionList()

    def create_linear_analysis(self):
        self.instructions.add_function("LinearAnalysis", {
            "UserInteraction": ks._Calculation.UserInteraction.AUTO_CORRECT.value})

    def _serialize(self):
        return self.instructions.serialize()


class TModel:
    def __init__(self):
        self._references = TReferenceInterface()
        self._materials = TMaterialInterface()
        self._nodes = TNodeInterface()
        self._cross_sections = TCrossSectionInterface()
        self._lines = TLineInterface()
        self._domains = TDomainInterface()
        self._node_supports = TNodeSupportInterface(self._lines)
        self._line_supports = TLineSupportInterface()
        self._load_cases = TLoadCaseInterface()
        self._loads = TLoadInterface()
        self._load_combinations = TLoadCombinationInterface()
        self._calculations = TCalculationInterface()
        self._sections = TSectionInterface()
        self._results = TResultInterface(self._nodes, self._node_supports, self._lines,
                                         self._sections)

    references = property(lambda self: self._references)
    materials = property(lambda self: self._materials)
    nodes = property(lambda self: self._nodes)
    cross_sections = property(lambda self: self._cross_sections)
    lines = property(lambda self: self._lines)
    domains = property(lambda self: self._domains)
    node_supports = property(lambda self: self._node_supports)
    line_supports = property(lambda self: self._line_supports)
    load_cases = property(lambda self: self._load_cases)
    loads = property(lambda self: self._loads)
    load_combinations = property(lambda self: self._load_combinations)
    sections = property(lambda self: self._sections)
    results = property(lambda self: self._results)

    def _serialize(self):
        if not self._calculations.instructions._functions:
            self._calculations.create_linear_analysis()
        return {"References": self._references._serialize(),
                "Materials": self._materials._serialize(), "Nodes": self._nodes._serialize(),
                "CrossSections": self._cross_sections._serialize(),
                "Lines": self._lines._serialize(), "Domains": self._domains._serialize(),
                "NodesSupports": self._node_supports._serialize(),
                "LineSupports": self._line_supports._serialize(),
                "LoadCases": self._load_cases._serialize(), "Loads": self._loads._serialize(),
                "LoadCombinations": self._load_combinations._serialize(),
                "Calculation": self._calculations._serialize()}


class TKestrumAnalysis(ostrel.ExternalProgram):
    def __init__(self, model, *, return_results=True, return_model=False, report_template=None):
        super().__init__(queue_name="kestrum", version=1)
        self._model, self._return_results = model, return_results
        self._return_model, self._report_template = return_model, report_template

    def _generate_job_content(self):
        if self._return_results and self._return_model:
            command = "RunReturnModel"
        elif self._return_results:
            command = "Run"
        elif self._return_model:
            command = "CreateModel"
        else:
            raise ValueError("At least one of 'return_results' or 'return_model' should be True.")
        results = {"LoadCombinations": [c.id for c in self._model.load_combinations],
                   "LoadCases": [c.id for c in self._model.load_cases],
                   **self._model.results._serialize()}
        members = {}
        if self._report_template:
            t = self._report_template
            data = t.getvalue() if isinstance(t, io.BytesIO) else t.getvalue_binary()
            members["report_template"] = base64.b64encode(data).decode()
        return ostrel._JobContent(Model=self._model._serialize(), Results=results,
                                  command=command, **members)


KIT = dict(refs=ks.ReferenceInterface, materials=ks.MaterialInterface, nodes=ks.NodeInterface,
           sections=ks.CrossSectionInterface, lines=ks.LineInterface, domains=ks.DomainInterface,
           arc=ks.CircleArc, node=ks.Node, material=ks.Material, section=ks.CrossSection,
           line=ks.Line, domain=ks.Domain, load_case=ks.LoadCase, member=ks.Member)
TWIN = dict(refs=TReferenceInterface, materials=TMaterialInterface, nodes=TNodeInterface,
            sections=TCrossSectionInterface, lines=TLineInterface, domains=TDomainInterface,
            arc=CircleArc, node=TNode, material=TMaterial, section=TCrossSection, line=TLine,
            domain=TDomain, load_case=_Named, member=TMember)
CONCRETE = dict(e_x=30000000, nu_x=0.2, rho=2500, f_ck=30000, gamma_c=1.5, alpha_cc=1)
SHELL, QUAD = Domain.SurfaceType.SHELL, Domain.MeshGeometry.QUAD
TWO_WAY = Domain.EccentricityType.TWO_WAY


def setup(side):
    s = {name: (cls() if name.endswith("s") and name != "arc" else cls)
         for name, cls in side.items()}
    s["n1"], s["n2"] = s["nodes"].create(0, 0, 0), s["nodes"].create(1, 0, 0)
    s["mat"] = s["materials"].add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
    s["css"] = s["sections"].create_rectangular(0.3, 0.5)
    s["vec"] = s["refs"].create_vector((0, 0, 0), (0, 0, 1))
    s["ln"] = s["lines"].create(s["n1"], s["n2"])
    s["dom"] = s["domains"].create([s["ln"]], surface_type=SHELL, thickness=0.2,
                                   material=s["mat"])
    s["arc_value"] = s["arc"]((0, 0, 0), (0, 0, 1), 1.5)
    return s


# (name, the call on a side's setup), each run `count` times
CASES = [
    ("nodes.create", lambda s: s["nodes"].create(1, 2, 3)),
    ("cross_sections.create_rectangular", lambda s: s["sections"].create_rectangular(
        0.3, 0.5, process=CrossSection.Process.WELDED, name="")),
    ("cross_sections.create_circular", lambda s: s["sections"].create_circular(0.4)),
    ("materials.create_concrete_eurocode", lambda s: s["materials"].create_concrete_eurocode(
        **CONCRETE, e_y=5)),
    ("materials.add_from_catalog", lambda s: s["materials"].add_from_catalog(
        "C20/25", Material.DesignCode.EURO_CODE_NL)),
    ("lines.create (straight)", lambda s: s["lines"].create(s["n1"], s["n2"])),
    ("lines.create (arc)", lambda s: s["lines"].create(s["n1"], s["n2"], s["arc_value"])),
    ("lines.define_as_beam (vector)", lambda s: s["lines"].define_as_beam(
        s["ln"], s["mat"], s["css"], local_z_reference=s["vec"])),
    ("Line.define_as_beam", lambda s: s["ln"].define_as_beam(s["mat"], s["css"], s["css"])),
    ("lines.split_by_number", lambda s: s["lines"].split_by_number(s["ln"], 4)),
    ("domains.create", lambda s: s["domains"].create(
        [s["ln"], s["ln"]], surface_type=SHELL, thickness=1, material=s["mat"])),
    ("domains.generate_mesh_on_domains", lambda s: s["domains"].generate_mesh_on_domains(
        [s["dom"]], QUAD, 0.5, fit_to_line_loads=0.25)),
    ("Domain.generate_mesh", lambda s: s["dom"].generate_mesh(QUAD, 1)),
    ("Domain.set_eccentricity", lambda s: s["dom"].set_eccentricity(
        TWO_WAY, ecc_1=1, p1=(0, 0, 0), ecc_2=2, p2=(1, 1, 1), ecc_3=0.5, p3=(0, 1, 0))),
    ("references.create_point", lambda s: s["refs"].create_point(1, 2, 3)),
    ("references.create_vector", lambda s: s["refs"].create_vector((0, 0, 0), (1, 0, 0))),
    ("references.create_axis", lambda s: s["refs"].create_axis((0, 0, 0), (1, 0, 0))),
    ("references.create_plane", lambda s: s["refs"].create_plane(
        (0, 0, 0), (1, 0, 0), (0, 1, 0))),
    ("references.create_angle", lambda s: s["refs"].create_angle(0.5)),
    ("CircleArc()", lambda s: s["arc"]((0, 0, 0), (0, 0, 1), 1)),
    ("Node()", lambda s: s["node"](1, 1, 2, 3)),
    ("Material()", lambda s: s["material"](1, "m")),
    ("CrossSection()", lambda s: s["section"](1, "c")),
    ("LoadCase()", lambda s: s["load_case"](1, "c")),
    ("Line()", lambda s: s["line"](1, None, None, None)),
    ("Member()", lambda s: s["member"](s["ln"], Member._Type.BEAM)),
    ("Domain()", lambda s: s["domain"](1, None)),
]

INTERFACE_KEYS = ["refs", "materials", "nodes", "sections", "lines", "domains"]


def state(s):
    return [s[k]._serialize() for k in INTERFACE_KEYS]


def check_equal():
    kit, twin = setup(KIT), setup(TWIN)
    for _, run in CASES:
        for _ in range(3):
            run(kit), run(twin)
    assert state(kit) == state(twin)
    assert [[list(f[1]) for f in i["Functions"]] for i in state(kit)] == [
        [list(f[1]) for f in i["Functions"]] for i in state(twin)]
    for s in (kit, twin):
        for interface in ("materials", "sections"):
            with_names(s[interface], 3)


def with_names(interface, count):
    if hasattr(interface, "create_circular"):
        def create(name):
            return interface.create_circular(0.5, name=name)
    else:
        def create(name):
            return interface.create_concrete_eurocode(**CONCRETE, name=name)
    for i in range(count):
        create(name=f"n{i}")
    return interface


def compare(title, kit_run, twin_run, repeat, goal=None):
    """Best of `repeat` runs of each side, the sides alternating; prints and returns the ratio."""
    best = in_turns(kit_run, twin_run, repeat)
    ratio = best[1] / best[0]
    verdict = "" if goal is None else f" (goal: at least {goal:.1f}x)"
    print(f"{title:52s} kit {best[0] * 1e3:8.2f} ms   twin {best[1] * 1e3:8.2f} ms   "
          f"ratio {ratio:5.2f}x{verdict}")
    return ratio


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--size", type=int, default=20_000,
                        help="nodes, beam lines, line supports and loads of the whole model")
    args = parser.parse_args()
    check_equal()
    gc.collect()
    gc.disable()  # collections of the growing recordings would fall on either side at random
    per_case = max(1, args.calls // len(CASES))
    print(f"{per_case} calls per method, best of {args.repeat}, sides alternating")
    slower = []
    for title, run in CASES:
        def side(kind):
            def go():
                s = setup(kind)  # a fresh model each run: every run records into equal state
                for _ in range(per_case):
                    run(s)
                return s
            return go
        ratio = compare(title, side(KIT), side(TWIN), args.repeat)
        if ratio < 1.0:
            slower.append(title)
        gc.collect()
    print("named creations on interfaces holding 10,000 named objects")
    for title, make, call in [
        ("materials.create_concrete_eurocode (10,000 held)", "materials",
         lambda i: i.create_concrete_eurocode(**CONCRETE, name="new")),
        ("cross_sections.create_circular (10,000 held)", "sections",
         lambda i: i.create_circular(0.5, name="new")),
    ]:
        kit_i = with_names(KIT[make](), 10_000)
        twin_i = with_names(TWIN[make](), 10_000)

        def timed(interface):
            def go():
                for _ in range(50):
                    call(interface)
                    interface._objects.pop()
                    interface._instructions._functions.pop()
            return go
        compare(title, timed(kit_i), timed(twin_i), args.repeat, goal=5.0)
    whole_model(args.repeat, args.size, slower)
    per_call_scans(args.repeat)
    if slower:
        print("slower than the twin:", ", ".join(slower))


# --- The whole model -------------------------------------------------------------------------

SIDES = {"kit": (ks.Model, ks.KestrumAnalysis, ks.CircleArc),
         "twin": (TModel, TKestrumAnalysis, CircleArc)}
ULS = ks.LoadCombination.Type.ULS


def model_phases(size):
    """(method, the phase on a side's state), in the order a model is built."""
    cases, combinations, sections = size // 20, size // 200, size // 10
    per_kind = size // 4

    def base(st):
        m = st["model"]
        st["mat"] = m.materials.add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
        st["css"] = m.cross_sections.create_rectangular(0.3, 0.5)

    def nodes(st):
        create = st["model"].nodes.create
        st["nodes"] = [create(i, 0, 0) for i in range(size + 1)]

    def lines(st):
        create, n = st["model"].lines.create, st["nodes"]
        st["lines"] = [create(n[i], n[i + 1]) for i in range(size)]

    def beams(st):
        define, mat, css = st["model"].lines.define_as_beam, st["mat"], st["css"]
        st["beams"] = [define(line, mat, css) for line in st["lines"]]

    def domains(st):
        create, lines, mat = st["model"].domains.create, st["lines"], st["mat"]
        st["domains"] = [create(lines[i:i + 4], surface_type=SHELL, thickness=0.2, material=mat)
                         for i in range(0, 400, 4)]

    def node_supports(st):
        create = st["model"].node_supports.create_relative_to_member
        st["supports"] = [create(st["nodes"][0], stiffness_z=1e10),
                          create(st["nodes"][-1], stiffness_x=1)]

    def line_supports(st):
        create = st["model"].line_supports.create_on_member
        for beam in st["beams"]:
            create(beam, 1, 2, 3, resistance_fz=4)

    def load_cases(st):
        create = st["model"].load_cases.create
        st["cases"] = [create() for _ in range(cases)]

    def load_combinations(st):
        create, c = st["model"].load_combinations.create, st["cases"]
        st["combinations"] = [create(ULS, {case: 1.35 for case in c[10 * i:10 * i + 10]})
                              for i in range(combinations)]

    def loads_beam(st):
        create, c = st["model"].loads.create_beam_self_weight, st["cases"]
        for i, beam in enumerate(st["beams"][:per_kind]):
            create(c[i % cases], beam)

    def loads_domain_weight(st):
        create, c, d = st["model"].loads.create_domain_self_weight, st["cases"], st["domains"]
        for i in range(per_kind):
            create(c[i % cases], d[i % 100])

    def loads_constant(st):
        create, c, d = st["model"].loads.create_domain_constant, st["cases"], st["domains"]
        for i in range(per_kind):
            create(c[i % cases], d[i % 100], (0, 0, -i))

    def loads_linear(st):
        create, c, d = st["model"].loads.create_domain_linear, st["cases"], st["domains"]
        for i in range(per_kind):
            create(c[i % cases], d[i % 100], (1, 2, 3), component=ks.Load.Axis.Z,
                   point_1=(0, 0, 0), point_2=(1, 0, 0), point_3=(0, 1, 0))

    def sections_(st):
        create = st["model"].sections.create
        for i in range(sections):
            create((0, i, 0), (1, i, 0), (0, 1, 0))

    def displacements(st):
        st["model"].results.nodal_displacements()
        st["model"].results.nodal_displacements(st["nodes"][::2], by_load_case=False)

    def support_forces(st):
        st["model"].results.nodal_support_forces()
        st["model"].results.nodal_support_forces(st["supports"] * (size // 4),
                                                 by_load_case=False)

    def line_forces(st):
        st["model"].results.line_forces()
        st["model"].results.line_forces(st["beams"][::2], by_load_case=False)

    def section_forces(st):
        st["model"].results.section_surface_forces(None, st["combinations"][:10])

    def section_stresses(st):
        st["model"].results.section_surface_stresses(None, st["combinations"][:10], 2)

    return [("(materials, cross sections)", base), ("nodes.create", nodes),
            ("lines.create", lines), ("lines.define_as_beam", beams),
            ("domains.create", domains), ("node_supports.create_relative_to_member",
                                          node_supports),
            ("line_supports.create_on_member", line_supports),
            ("load_cases.create", load_cases), ("load_combinations.create", load_combinations),
            ("loads.create_beam_self_weight", loads_beam),
            ("loads.create_domain_self_weight", loads_domain_weight),
            ("loads.create_domain_constant", loads_constant),
            ("loads.create_domain_linear", loads_linear), ("sections.create", sections_),
            ("results.nodal_displacements", displacements),
            ("results.nodal_support_forces", support_forces),
            ("results.line_forces", line_forces),
            ("results.section_surface_forces", section_forces),
            ("results.section_surface_stresses", section_stresses)]


def build(side, size, times=None):
    """A whole model of one side; `times` collects each phase's time by method."""
    model_cls = SIDES[side][0]
    st = {"model": model_cls()}
    for title, phase in model_phases(size):
        start = time.perf_counter()
        phase(st)
        if times is not None:
            times[title] = min(times.get(title, float("inf")), time.perf_counter() - start)
    return st


def whole_model(repeat, size, slower):
    kit, twin = build("kit", size // 10), build("twin", size // 10)
    assert (SIDES["kit"][1](kit["model"], return_model=True)._job_content ==
            SIDES["twin"][1](twin["model"], return_model=True)._job_content)
    print(f"a whole model: {size} nodes, beam lines, line supports and loads, {size // 20} load "
          f"cases, {size // 200} combinations, {size // 10} sections; best of {repeat}")
    times = {"kit": {}, "twin": {}, "half": {}}
    for _ in range(repeat):
        for side in ("kit", "twin"):
            gc.collect()
            build(side, size, times[side])
    for _ in range(repeat):
        gc.collect()
        build("kit", size // 2, times["half"])
    for title, _ in model_phases(size):
        kit_t, twin_t = times["kit"][title], times["twin"][title]
        ratio = twin_t / kit_t
        growth = kit_t / times["half"][title]
        print(f"{title:52s} kit {kit_t * 1e3:8.2f} ms   twin {twin_t * 1e3:8.2f} ms   "
              f"ratio {ratio:5.2f}x   kit at twice the size {growth:4.2f}x")
        if ratio < 1.0 and title != "(materials, cross sections)":
            slower.append(title)
    kit, twin = build("kit", size), build("twin", size)
    analyses = [SIDES[s][1](m["model"], return_model=True) for s, m in (("kit", kit),
                                                                        ("twin", twin))]
    assert analyses[0]._job_content == analyses[1]._job_content
    ratio = compare("_job_content (the whole model)", lambda: analyses[0]._job_content,
                    lambda: analyses[1]._job_content, repeat, goal=1.0)
    if ratio < 1.0:
        slower.append("_job_content")


def per_call_scans(repeat):
    print("calls whose work grows with what the interface holds")
    frames = {}
    for side in ("kit", "twin"):
        m = SIDES[side][0]()
        mat = m.materials.add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
        css = m.cross_sections.create_circular(0.3)
        starts = []
        for i in range(5000):
            a, b = m.nodes.create(i, 0, 0), m.nodes.create(i, 1, 0)
            m.lines.create(a, b).define_as_beam(mat, css)
            starts.append(a)
        frames[side] = (m, starts)

    def supports(side):
        def go():
            m, starts = frames[side]
            interface = m.node_supports
            interface._objects.clear()
            interface._instructions._functions.clear()
            create = interface.create_relative_to_member
            for node in starts:
                create(node, stiffness_z=1)
        return go

    supports("kit")(), supports("twin")()
    assert frames["kit"][0]._serialize() == frames["twin"][0]._serialize()
    compare("node_supports.create_relative_to_member (5,000 members, 5,000 supports)",
            supports("kit"), supports("twin"), min(repeat, 2), goal=5.0)
    for title, attribute, call in [
        ("load_cases.create (10,000 held)", "load_cases", lambda i, n: i.create(n)),
        ("load_combinations.create (10,000 held)", "load_combinations",
         lambda i, n: i.create(ULS, {}, name=n)),
        ("sections.create (10,000 held)", "sections",
         lambda i, n: i.create((0, 0, 0), (1, 0, 0), (0, 0, 1), name=n)),
    ]:
        held = {}
        for side in ("kit", "twin"):
            interface = getattr(SIDES[side][0](), attribute)
            for i in range(10_000):
                call(interface, f"n{i}")
            held[side] = interface

        def timed(interface):
            def go():
                for _ in range(50):
                    call(interface, "new")
                    interface._objects.pop()
                    interface._instructions._functions.pop()
            return go
        compare(title, timed(held["kit"]), timed(held["twin"]), repeat, goal=5.0)


if __name__ == "__main__":
    main()
